#pragma once

// Fills a stage's prims from the root layer stack, prim by prim from the pseudo-root.

#include "prim_index.hpp"
#include "usd/stage.hpp"

namespace usd {

class StageComposer {
 public:
  explicit StageComposer(Stage& stage) : stage_(stage), indexer_(*stage.cache_, stage.errors_) {}

  void compose();

 private:
  Stage& stage_;
  PrimIndexer indexer_;

  /// The prim at `path` (its entry in the stage's path table), `depth` levels below the
  /// pseudo-root (whose parent is none), from the sites of its index; its children are
  /// named, not yet composed.
  Prim& compose_prim(std::string_view path, PathTable::Id entry, const std::vector<Site>& index, std::size_t depth,
                     const Prim* parent);
  Property compose_property(const std::string& name, const std::vector<Site>& index);
};

}  // namespace usd
