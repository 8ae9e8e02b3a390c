#pragma once

// Texts kept by id for as long as a widget needs them (the edit text of a bar in text
// mode), in the current ImGui context: the store hangs off a shutdown hook of the
// context, so it lives and dies with it and two contexts never share texts.

#include <imgui.h>

#include <string>

namespace render_toolkit::ui::temp_texts {

/// The text kept under `id`, or null.
std::string* find(ImGuiID id);
void store(ImGuiID id, std::string text);
void remove(ImGuiID id);

}  // namespace render_toolkit::ui::temp_texts
