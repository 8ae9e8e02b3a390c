#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_core/model/link/link.hpp"

namespace tarvensim_core::utils {

/// A reusable path from a link towards the root, usually taken from the
/// per-thread object pools.
struct LinkTraversalPath {
  std::vector<std::uint64_t> links;

  /// Refills the path with `start` and its ancestors, nearest first, the world
  /// link 0 only when `include_world`. A `start` (or an ancestor) outside `links`
  /// faults.
  void rebuild_from(std::span<const model::link::Link> scene_links, std::uint64_t start, bool include_world);

  /// Empties the path, keeping its capacity, for its next user.
  void reset() { links.clear(); }
};

}  // namespace tarvensim_core::utils
