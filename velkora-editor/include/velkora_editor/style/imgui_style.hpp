#pragma once

// The editor style in ImGui's terms.

#include <imgui.h>

#include "velkora_editor/style/editor_style.hpp"

namespace velkora_editor::style {

/// `color` as ImGui's unmultiplied floating-point colour.
inline ImVec4 to_imgui(Color32 color) {
  return ImVec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
/// `color` packed as ImGui draws it.
inline ImU32 to_imgui_u32(Color32 color) { return IM_COL32(color.r, color.g, color.b, color.a); }

/// ImGui's dark style with the editor's palette and metrics: fills per widget state,
/// selection, panel and window fills, spacing (8, 4), frame padding (5, 2), scroll bar
/// 10, square corners and no borders.
ImGuiStyle editor_imgui_style(const EditorStyle& style);

}  // namespace velkora_editor::style
