#pragma once

// The window loop's pace per play state. While editing the editor wakes on input and
// window events (and device events while focused), at the latest every 5 s focused and
// every 60 s unfocused; while playing it runs every frame focused and, unfocused, wakes
// on input and window events and at the latest every 1/60 s.

#include "app_framework/window/update_mode.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace velkora_editor::editor {

app_framework::window::WindowLoopSettings loop_settings(PlayState state);

}  // namespace velkora_editor::editor
