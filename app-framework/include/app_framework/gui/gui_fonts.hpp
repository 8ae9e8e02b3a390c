#pragma once

// Fonts of a GUI context, rasterised by FreeType (imgui_freetype). A font that FreeType
// cannot read is refused with an error and leaves the atlas as it was.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

struct ImFont;

namespace app_framework::gui {

class GuiContext;

struct FontError {
  std::string text;
  const std::string& message() const { return text; }
};

/// Adds the TrueType/OpenType font in `bytes` at `size_pixels` and rebuilds the atlas.
std::expected<ImFont*, FontError> add_font_from_memory(GuiContext& context, std::span<const std::byte> bytes,
                                                       float size_pixels);
/// The same, reading the font from `path`.
std::expected<ImFont*, FontError> add_font_from_file(GuiContext& context, const std::string& path, float size_pixels);

}  // namespace app_framework::gui
