#include "velkora_editor/style/editor_fonts.hpp"

#include <ft2build.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include FT_FREETYPE_H
#include <fmt/format.h>
#include <imgui.h>

#include "velkora_editor/style/glyph_text.hpp"

namespace velkora_editor::style {

namespace {

using app_framework::gui::FontError;

/// Latin-1 and the few symbols the editor draws from Inter itself (arrows, ▶, ✓).
constexpr ImWchar inter_ranges[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x2190, 0x21FF, 0x25B6, 0x25B6, 0x2713, 0x2713, 0};

ImFontConfig named_config(const std::string& name, bool merge) {
  ImFontConfig config;
  config.MergeMode = merge;
  config.FontDataOwnedByAtlas = false;  // static data of the editor
  std::snprintf(config.Name, sizeof(config.Name), "%s", name.c_str());
  return config;
}

ImFont* add_font(ImFontAtlas& atlas, std::span<const std::byte> data, float size, ImFontConfig config,
                 const ImWchar* ranges) {
  return atlas.AddFontFromMemoryTTF(const_cast<std::byte*>(data.data()), static_cast<int>(data.size()), size, &config,
                                    ranges);
}

/// One symbol rendered by FreeType: its coverage bitmap and placement.
struct RenderedSymbol {
  ImWchar glyph = 0;
  int width = 0, height = 0, left = 0, top = 0;
  float advance = 0;
  std::vector<unsigned char> coverage;
  int rect = -1;
};

/// The symbols of glyph_text rendered from Symbola at `size` pixels, sized as ImGui's
/// FreeType builder sizes its fonts (the real height of ascender to descender).
std::expected<std::vector<RenderedSymbol>, FontError> render_symbols(float size) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::unexpected(FontError{"FreeType could not start"});
  FT_Face face = nullptr;
  const std::span<const std::byte> data = symbola_font();
  std::vector<RenderedSymbol> out;
  std::string error;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()), 0,
                         &face) != 0) {
    error = "The symbol font is not a font FreeType can read";
  } else {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(size * 64);
    FT_Request_Size(face, &request);
    for (const SymbolGlyph& entry : symbol_glyphs) {
      if (FT_Load_Char(face, entry.symbol, FT_LOAD_RENDER) != 0 || FT_Get_Char_Index(face, entry.symbol) == 0) {
        error = fmt::format("The symbol font lacks U+{:04X}", static_cast<std::uint32_t>(entry.symbol));
        break;
      }
      const FT_GlyphSlot slot = face->glyph;
      RenderedSymbol symbol;
      symbol.glyph = entry.glyph;
      symbol.width = static_cast<int>(slot->bitmap.width);
      symbol.height = static_cast<int>(slot->bitmap.rows);
      symbol.left = slot->bitmap_left;
      symbol.top = slot->bitmap_top;
      symbol.advance = std::round(static_cast<float>(slot->advance.x) / 64.0f);
      for (int y = 0; y < symbol.height; ++y)
        for (int x = 0; x < symbol.width; ++x)
          symbol.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
      out.push_back(std::move(symbol));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (!error.empty()) return std::unexpected(FontError{error});
  return out;
}

/// Copies the symbols into their atlas rectangles and sets their glyphs' vertical
/// place: the baseline at the font's ascent.
void place_symbols(ImFontAtlas& atlas, ImFont& font, const std::vector<RenderedSymbol>& symbols) {
  for (const RenderedSymbol& symbol : symbols) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(symbol.rect);
    for (int y = 0; y < symbol.height; ++y)
      for (int x = 0; x < symbol.width; ++x) {
        const std::size_t at = std::size_t(rect->Y + y) * atlas.TexWidth + rect->X + x;
        const unsigned char a = symbol.coverage[std::size_t(y) * symbol.width + x];
        if (atlas.TexPixelsAlpha8) atlas.TexPixelsAlpha8[at] = a;
        if (atlas.TexPixelsRGBA32) atlas.TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, a);
      }
    for (ImFontGlyph& glyph : font.Glyphs)
      if (glyph.Codepoint == symbol.glyph) {
        glyph.Y0 = font.Ascent - static_cast<float>(symbol.top);
        glyph.Y1 = glyph.Y0 + static_cast<float>(symbol.height);
      }
  }
}

/// Inter at `size` with `symbols` in custom glyph rectangles and the fallback merged
/// behind, so every size draws the same texts.
ImFont* add_proportional(ImFontAtlas& atlas, float size, const EditorStyle& style,
                         std::vector<RenderedSymbol>& symbols) {
  ImFont* font = add_font(atlas, inter_medium_font(), size, named_config(style.font_name, false), inter_ranges);
  for (RenderedSymbol& symbol : symbols)
    symbol.rect = atlas.AddCustomRectFontGlyph(font, symbol.glyph, symbol.width, symbol.height, symbol.advance,
                                               ImVec2(static_cast<float>(symbol.left), 0));
  // The fallback adds ImGui's common simplified Chinese range.
  add_font(atlas, droid_sans_fallback_font(), size, named_config(style.fallback_font_name, true),
           atlas.GetGlyphRangesChineseSimplifiedCommon());
  return font;
}

}  // namespace

std::expected<EditorFonts, FontError> install_editor_fonts(ImFontAtlas& atlas, const EditorStyle& style) {
  // The default size first: the first font added is ImGui's default. Symbols are
  // rendered before the atlas is cleared, so a failure leaves it as it was.
  constexpr std::array sizes{proportional_font_size, body_font_size, heading_font_size};
  std::array<std::vector<RenderedSymbol>, sizes.size()> symbols;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    auto rendered = render_symbols(sizes[i]);
    if (!rendered) return std::unexpected(rendered.error());
    symbols[i] = std::move(*rendered);
  }

  atlas.Clear();
  std::array<ImFont*, sizes.size()> proportional{};
  for (std::size_t i = 0; i < sizes.size(); ++i) proportional[i] = add_proportional(atlas, sizes[i], style, symbols[i]);

  ImFontConfig monospace;
  monospace.SizePixels = monospace_font_size;
  ImFont* monospace_font = atlas.AddFontDefault(&monospace);
  add_font(atlas, droid_sans_fallback_font(), monospace_font_size, named_config(style.fallback_font_name, true),
           atlas.GetGlyphRangesChineseSimplifiedCommon());

  if (!atlas.Build()) return std::unexpected(FontError{"The editor's fonts could not be built into the atlas"});
  for (std::size_t i = 0; i < sizes.size(); ++i) place_symbols(atlas, *proportional[i], symbols[i]);
  // A new texture id tells the bridge to upload the atlas again.
  atlas.SetTexID(nullptr);
  return EditorFonts{proportional[0], monospace_font, proportional[1], proportional[2]};
}

}  // namespace velkora_editor::style
