#pragma once

// The layout of UI node trees (node.hpp has the rules).

#include "app_framework/ecs/world.hpp"
#include "app_framework/ui/node.hpp"

namespace app_framework::ui {

/// Lays out the tree under `root` in `container` (the target's box), writing
/// ComputedNode on every node shown and removing it from hidden ones.
void layout_tree(ecs::World& world, ecs::Entity root, const ComputedNode& container);

}  // namespace app_framework::ui
