#pragma once

// Feeds a context's io from the framework's messages, through its input queue.

#include "app_framework/ecs/world.hpp"

struct ImGuiIO;

namespace app_framework::gui {

class GuiContext;

/// Queues the input and window messages since the last pass and hands `io` (the
/// context's, current) what this frame may take; true when any input arrived or still
/// waits in the queue.
bool feed_input(ecs::World& world, GuiContext& context, ImGuiIO& io);

}  // namespace app_framework::gui
