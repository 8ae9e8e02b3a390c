/*
 * Checks the editor's look through a running GuiApp: the ImGui style and clear colour set on the
 * first frame, then the fonts and symbol glyphs in the atlas. The tests read ImGui state through
 * PrimaryContext, because the app's context has to be current before any ImGui call can see its
 * style or fonts. The style test goes on to run more frames to show that a later change survives.
 * The font test compares the font bytes, as FreeType reads them, with the glyphs ImGui placed in
 * its texture.
 */
#include <ft2build.h>

#include <string>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app_framework/gui/gui_context.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor/style/editor_fonts.hpp"
#include "velkora_editor/style/glyph_text.hpp"
#include "velkora_editor/style/imgui_style.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace gui = app_framework::gui;
using velkora_editor::style::EditorStyle;

/// The primary context made current for reading, the previous one restored after.
class PrimaryContext {
 public:
  // The old context is saved in the initialiser list, before the body switches; saved later, it
  // would be the primary context itself and the destructor would restore nothing.
  explicit PrimaryContext(app_framework::app::App& app) : previous_(ImGui::GetCurrentContext()) {
    const auto [context] =
        app_framework::ecs::query<gui::GuiContext, app_framework::ecs::With<gui::PrimaryGuiContext>>(app.world())
            .single();
    ImGui::SetCurrentContext(context.get());
  }
  // A null previous context is fine here: ImGui takes it as no context being current.
  ~PrimaryContext() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};

/// Whether FreeType finds a glyph for `c` in `font`.
bool font_has(std::span<const std::byte> font, char32_t c) {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  // FreeType reads the bytes in place and does not copy them, so `font` has to outlive the face.
  FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), static_cast<FT_Long>(font.size()), 0,
                     &face);
  // FreeType answers glyph index 0 for a character the font lacks.
  const bool has = FT_Get_Char_Index(face, c) != 0;
  // The face belongs to the library, so it is released first.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return has;
}

/// The code points of UTF-8 `text` as ImGui decodes them.
std::vector<ImWchar> decoded(const std::string& text) {
  std::vector<ImWchar> out;
  for (const char* at = text.c_str(); *at;) {
    unsigned int c = 0;
    // The decoder returns the number of bytes it consumed, 3 for U+E003 for example, and a null
    // end means it relies on the string's terminating zero.
    at += ImTextCharFromUtf8(&c, at, nullptr);
    out.push_back(static_cast<ImWchar>(c));
  }
  return out;
}

TEST(EditorStyle, TheFirstFrameMapsTheStyleAndLaterChangesStay) {
  GuiApp gui_app;
  {
    PrimaryContext current(gui_app.app);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Built from a default EditorStyle, so the colour loop below compares the live style with the
    // mapping, while the literal numbers pin the mapping itself.
    const ImGuiStyle expected = velkora_editor::style::editor_imgui_style(EditorStyle{});
    EXPECT_EQ(style.ItemSpacing.x, 8);
    EXPECT_EQ(style.ItemSpacing.y, 4);
    EXPECT_EQ(style.FramePadding.x, 5);
    EXPECT_EQ(style.FramePadding.y, 2);
    EXPECT_EQ(style.ScrollbarSize, 10);
    EXPECT_EQ(style.FrameRounding, 0);
    EXPECT_EQ(style.WindowBorderSize, 0);
    EXPECT_EQ(style.FrameBorderSize, 0);
    for (int c = 0; c < ImGuiCol_COUNT; ++c) {
      EXPECT_EQ(style.Colors[c].x, expected.Colors[c].x) << ImGui::GetStyleColorName(c);
      EXPECT_EQ(style.Colors[c].w, expected.Colors[c].w) << ImGui::GetStyleColorName(c);
    }
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_ChildBg].x, 20 / 255.0f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Header].w, 230 / 255.0f);
    // A marker value: if a later frame applied the style again, the spacing would be back at 8
    // instead of 1.
    ImGui::GetStyle().ItemSpacing = ImVec2(1, 1);
  }
  gui_app.app.update();
  gui_app.app.update();
  PrimaryContext current(gui_app.app);
  EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, 1) << "the style is applied once";
  const auto& clear = gui_app.app.world().resource<app_framework::render::ClearColor>().color;
  // 10/255 is about 0.0392, below the sRGB threshold of 0.04045, so the linear part of the curve
  // applies: divided by 12.92 it gives about 0.00304.
  EXPECT_NEAR(clear.r, 10 / 255.0 / 12.92, 1e-7) << "sRGB 10/255 as a linear colour";
  EXPECT_EQ(clear.g, clear.r);
  EXPECT_EQ(clear.a, 1.0f);
}

TEST(EditorFonts, InterLeadsTheFallbackEndsAndEverySymbolHasAGlyph) {
  GuiApp gui_app;
  ASSERT_TRUE(gui_app.app.world().contains_resource<velkora_editor::style::EditorFonts>());
  const auto fonts = gui_app.app.world().resource<velkora_editor::style::EditorFonts>();
  PrimaryContext current(gui_app.app);
  ASSERT_EQ(ImGui::GetIO().Fonts->Fonts[0], fonts.proportional) << "the proportional font is the default";
  // A merged ImGui font lists its sources in order, and an earlier source wins where two have the
  // same glyph, so the first entry leads and the last only fills gaps.
  EXPECT_STREQ(fonts.proportional->ConfigData[0].Name, "Inter Medium");
  EXPECT_STREQ(fonts.proportional->ConfigData[fonts.proportional->ConfigDataCount - 1].Name, "Droid Sans Fallback");
  EXPECT_STREQ(fonts.monospace->ConfigData[fonts.monospace->ConfigDataCount - 1].Name, "Droid Sans Fallback");
  // The font size of 16 plus the vertical frame padding of 2 above and below.
  EXPECT_EQ(ImGui::GetFrameHeight(), 20) << "the interaction height";

  // 中 is not in Inter: its glyph comes from the fallback, in both fonts.
  EXPECT_FALSE(font_has(velkora_editor::style::inter_medium_font(), U'中'));
  // The NoFallback lookup returns null for a missing glyph instead of the replacement glyph, so a
  // non-null result proves that 0x4E2D, the code point of 中, is really there.
  EXPECT_NE(fonts.proportional->FindGlyphNoFallback(0x4E2D), nullptr);
  EXPECT_NE(fonts.monospace->FindGlyphNoFallback(0x4E2D), nullptr);

  // Every size of the proportional font: its size, the fallback behind it, and the
  // symbols the editor and the viewer panels draw, placed after the atlas was built.
  const struct {
    ImFont* font;
    float size;
  } sizes[] = {{fonts.proportional, 16}, {fonts.body, 13}, {fonts.heading, 20}};
  for (const auto& [font, size] : sizes) {
    ASSERT_NE(font, nullptr) << size;
    EXPECT_EQ(font->FontSize, size);
    EXPECT_STREQ(font->ConfigData[0].Name, "Inter Medium") << size;
    EXPECT_NE(font->FindGlyphNoFallback(0x4E2D), nullptr) << size;
    for (const std::string symbol :
         {"📂", "📄", "🔗", "🔶", "🔷", "🔹", "🔍", "📷", "🔄", "🔁", "⏸", "⏭", "↶", "➕", "➖", "▶", "✓", "↗", "↔"}) {
      // glyph_text turns a symbol into the single code point under which its glyph is stored in
      // the font.
      const std::vector<ImWchar> glyphs = decoded(velkora_editor::style::glyph_text(symbol));
      ASSERT_EQ(glyphs.size(), 1u) << symbol;
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(glyphs[0]);
      ASSERT_NE(glyph, nullptr) << symbol << " at " << size;
      EXPECT_GT(glyph->X1 - glyph->X0, 0) << symbol << " at " << size;
      EXPECT_GT(glyph->Y1, glyph->Y0) << symbol << " at " << size;
    }
  }
  // The symbols' coverage is in the texture at every size, and larger sizes draw larger.
  const auto ink = [](const ImFontGlyph& glyph) {
    // Gives the highest alpha, 0 to 255, inside the glyph's rectangle of the atlas. The texture
    // coordinates run from 0 to 1, so they are scaled by the texture size to reach pixels.
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    int most = 0;
    for (int y = int(glyph.V0 * atlas.TexHeight); y < int(glyph.V1 * atlas.TexHeight); ++y)
      for (int x = int(glyph.U0 * atlas.TexWidth); x < int(glyph.U1 * atlas.TexWidth); ++x) {
        const std::size_t at = std::size_t(y) * atlas.TexWidth + x;
        // The atlas may hold its pixels as plain alpha bytes or as 32-bit colours, where the alpha
        // has to be shifted out.
        most = std::max(most, atlas.TexPixelsAlpha8 ? int(atlas.TexPixelsAlpha8[at])
                                                    : int(atlas.TexPixelsRGBA32[at] >> IM_COL32_A_SHIFT));
      }
    return most;
  };
  const ImFontGlyph* diamond_13 = fonts.body->FindGlyphNoFallback(0xE003);
  const ImFontGlyph* diamond_20 = fonts.heading->FindGlyphNoFallback(0xE003);
  EXPECT_GT(ink(*diamond_13), 128);
  EXPECT_GT(ink(*diamond_20), 128);
  EXPECT_GT(diamond_20->X1 - diamond_20->X0, diamond_13->X1 - diamond_13->X0);
  // Only the symbols are replaced; the spaces and the ordinary letters pass through unchanged.
  EXPECT_EQ(velkora_editor::style::glyph_text("➕ 📂 src"), "\uE00D \uE000 src");
}

}  // namespace velkora_editor_test
