#pragma once

// The composed prims of a stage by where their path's text lies and its length: a prim's
// path shares its text with its ancestors' where the stage can, so the start alone does not
// tell them apart. One open-addressed array (linear probing, sized at most half full for
// the prims it will hold), so a look-up in a large stage touches one slot's cache line.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "usd/stage.hpp"

namespace velkora_usd_scene {

class OwnPathIndex {
 public:
  OwnPathIndex() = default;
  /// Room for `count` prims.
  explicit OwnPathIndex(std::size_t count);

  /// Indexes `prim` under its own path; a path already indexed keeps its prim.
  void insert(const usd::Prim& prim);
  /// The prim whose own path is `path` (the same text, not only equal text); null when none.
  const usd::Prim* find(std::string_view path) const;

 private:
  struct Slot {
    const char* data = nullptr;
    std::size_t size = 0;
    const usd::Prim* prim = nullptr;
  };
  std::vector<Slot> slots_;

  std::size_t start_of(std::string_view path) const;
};

}  // namespace velkora_usd_scene
