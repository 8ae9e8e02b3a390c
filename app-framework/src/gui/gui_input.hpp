#pragma once

// Feeds a context's io from the framework's messages since its last pass.

#include "app_framework/ecs/world.hpp"

struct ImGuiIO;

namespace app_framework::gui {

class GuiContext;

/// Applies the input and window messages to `io` (the context's, current); true when
/// any arrived.
bool feed_input(ecs::World& world, GuiContext& context, ImGuiIO& io);

}  // namespace app_framework::gui
