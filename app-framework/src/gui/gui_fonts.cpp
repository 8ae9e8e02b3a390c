/*
 * Adds fonts to a context's atlas from memory or from a file. The file route only reads the bytes
 * and passes them on, so both share the same checks, and the data is tried with FreeType before
 * the atlas sees it.
 */
#include "app_framework/gui/gui_fonts.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <fmt/format.h>

#include "app_framework/gui/gui_context.hpp"

namespace app_framework::gui {

namespace {

/// Whether FreeType reads `bytes` as a font face.
bool freetype_reads(std::span<const std::byte> bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // The face reads straight from `bytes` without copying, so it is closed before returning, and
  // before the library that owns it.
  const bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
  if (ok) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace

std::expected<ImFont*, FontError> add_font_from_memory(GuiContext& context, std::span<const std::byte> bytes,
                                                       float size_pixels) {
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(size_pixels > 0)) return std::unexpected(FontError{fmt::format("Font size must be positive, got {}", size_pixels)});
  if (bytes.empty() || !freetype_reads(bytes))
    return std::unexpected(FontError{"The font data is not a font FreeType can read"});
  const CurrentGuiContext current(context.get());
  // The atlas owns its copy, allocated through ImGui.
  void* copy = IM_ALLOC(bytes.size());
  std::memcpy(copy, bytes.data(), bytes.size());
  ImFont* font = ImGui::GetIO().Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), size_pixels);
  // Rebuilds the whole atlas, so a texture made from the earlier one no longer matches.
  ImGui::GetIO().Fonts->Build();
  return font;
}

std::expected<ImFont*, FontError> add_font_from_file(GuiContext& context, const std::string& path, float size_pixels) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(FontError{fmt::format("Cannot read the font file {}", path)});
  // The extra parentheses keep this from being parsed as a function declaration. An empty file is
  // rejected later as unreadable font data.
  const std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return add_font_from_memory(context, std::as_bytes(std::span(data)), size_pixels);
}

}  // namespace app_framework::gui
