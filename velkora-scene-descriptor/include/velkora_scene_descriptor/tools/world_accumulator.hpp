#pragma once

// A world assembled by merging fragments one after another, as a model reader builds a
// body tree from its elements. `World::merge` checks the whole merged world, so n merges
// into a growing world cost n times its size; the accumulator checks only what each
// fragment brings (its names against those already held, its new assets, bodies,
// geometries and splats) and gives the same result: while the world is valid, a merged
// world is valid exactly when nothing new fails, and on the first failure the whole world
// is checked for the very message `World::merge` returns.

#include <string>
#include <unordered_set>
#include <utility>

#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor::tools {

class WorldAccumulator {
public:
  /// Starts from an empty world.
  WorldAccumulator() = default;
  /// Starts from `start`, checked once as `World::merge` would check it.
  explicit WorldAccumulator(World start);

  /// `World::merge(fragment)` on the world held.
  CheckResult merge(World fragment);

  const World& world() const { return world_; }
  World take() && { return std::move(world_); }

private:
  using Names = std::unordered_set<std::string>;

  /// Every name of the world, one set per family that `World::check_names` keeps unique
  /// and a merge can grow (keyframes and plugin instances never come from a fragment).
  struct NameSets {
    Names actuators, sensors, equalities, tendons, joints, geoms, sites, links, cameras, lights, splats;
  };

  /// The sizes of the world's appended lists before a merge: where the new items start.
  struct Marks;

  Marks marks() const;
  /// Records the names added since `from` and checks the new items; false at the first
  /// name already held or item that fails its check.
  bool admit(const Marks& from);
  bool admit_link_trees(const Marks& from);

  World world_;
  NameSets names_;
  /// False once the held world failed a check: from then on every merge checks it whole.
  bool valid_ = true;
};

}  // namespace velkora_scene_descriptor::tools
