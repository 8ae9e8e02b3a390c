#pragma once

// Draws the UI trees of one camera into an ImGui draw list, each node after its parent:
// background, border, image or viewport picture (over the content box), text.

#include "app_framework/ecs/world.hpp"

struct ImDrawList;

namespace app_framework::gui {

/// The trees whose root names `camera` (UiTargetCamera), and for the primary context
/// also those that name none.
void draw_ui_nodes(ecs::World& world, ImDrawList& list, ecs::Entity camera, bool primary);

}  // namespace app_framework::gui
