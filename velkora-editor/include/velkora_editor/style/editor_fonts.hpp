#pragma once

// The editor's fonts in a GUI context's atlas: the proportional font (the default),
// Inter Medium with Droid Sans Fallback merged behind it (Chinese limited to ImGui's
// common range) and the Symbola glyphs of glyph_text, at the default size and at the
// panels' body and heading sizes (ImGui has no text styles: a size is a font); the
// monospace font, ImGui's built-in one with the same fallback. Installed between frames: Debian's ImGui aborts
// on a font change between NewFrame and Render.

#include <expected>
#include <span>
#include <string>

#include "app_framework/gui/gui_fonts.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/style/editor_style.hpp"

struct ImFont;
struct ImFontAtlas;

namespace velkora_editor::style {

/// Pixel size of the proportional font: with frame padding 2 the frame height, ImGui's
/// interaction height, is then 20.
inline constexpr float proportional_font_size = 16.0f;
inline constexpr float monospace_font_size = 13.0f;
/// The proportional font's sizes for panel body text and panel headings.
inline constexpr float body_font_size = 13.0f;
inline constexpr float heading_font_size = 20.0f;

/// The fonts of the primary GUI context (a resource once installed).
struct EditorFonts {
  ImFont* proportional = nullptr;
  ImFont* monospace = nullptr;
  /// The proportional font at body_font_size and at heading_font_size.
  ImFont* body = nullptr;
  ImFont* heading = nullptr;
};

/// The font files built into the editor.
std::span<const std::byte> inter_medium_font();
std::span<const std::byte> droid_sans_fallback_font();
std::span<const std::byte> symbola_font();

/// Replaces the fonts of `atlas` with the editor's and builds it; the bridge uploads it
/// before the next frame. The proportional font's first source is named
/// `style.font_name` and both fonts' last source `style.fallback_font_name`.
std::expected<EditorFonts, app_framework::gui::FontError> install_editor_fonts(ImFontAtlas& atlas,
                                                                               const EditorStyle& style);

}  // namespace velkora_editor::style

TARVEN_TYPE_NAME(velkora_editor::style::EditorFonts, "velkora_editor::style::EditorFonts");
