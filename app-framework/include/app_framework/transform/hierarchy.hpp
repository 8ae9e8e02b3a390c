#pragma once

// The entity hierarchy. `ChildOf` on a child names its parent; the parent's `Children`
// lists its children in the order they were attached. The two are kept consistent by
// ChildOf's hooks: inserting attaches, replacing or removing detaches first. A
// parent's children go with it: despawning the parent despawns its whole subtree.

#include <vector>

#include "app_framework/ecs/world.hpp"

namespace app_framework::transform {

struct ChildOf {
  ecs::Entity parent;

  /// Refuses a parent that is gone, the child itself or one of the child's descendants.
  static void check(const ecs::World& world, ecs::Entity child, const ChildOf& value);
  static void on_insert(ecs::World& world, ecs::Entity child);
  static void on_replace(ecs::World& world, ecs::Entity child);
  bool operator==(const ChildOf&) const = default;
};

struct Children {
  std::vector<ecs::Entity> entities;

  /// Despawns the children (and so their subtrees).
  static void on_remove(ecs::World& world, ecs::Entity parent);
};

/// Every descendant of `root`, depth first, children in order.
std::vector<ecs::Entity> descendants(const ecs::World& world, ecs::Entity root);

}  // namespace app_framework::transform
