#pragma once

#include <memory>
#include <string_view>

#include <imgui.h>

#include "velkora_editor/log/log_panel_state.hpp"

namespace velkora_editor::log {

/// Lays `text` out in `font` at `font_size`, broken at word boundaries to fit
/// `wrap_width` (no wrapping for an infinite width) and at line feeds, as ImGui wraps.
std::shared_ptr<const PanelGalley> layout_panel_galley(std::string_view text, const ImFont& font, float font_size,
                                                       float wrap_width);

/// Draws the lines of `galley` over `text` one under the other at the cursor, as one
/// item of the galley's size.
void show_panel_galley(std::string_view text, const PanelGalley& galley, const ImFont& font, float font_size,
                       ImU32 color);

}  // namespace velkora_editor::log
