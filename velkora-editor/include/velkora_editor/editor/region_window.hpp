#pragma once

// ImGui has no panels: each part of the editor's frame (title bar, toolbar strip,
// workspace) is a fixed, undecorated window over its rectangle of the screen.

#include <imgui.h>

#include <optional>

#include "app_framework/tiles/rect.hpp"

namespace velkora_editor::editor {

/// Begins the window `id` over `rect` with `padding` inside, filled with `fill` or
/// transparent; always pair with ImGui::End.
void begin_region(const char* id, app_framework::tiles::Rect rect, ImVec2 padding, std::optional<ImU32> fill);

}  // namespace velkora_editor::editor
