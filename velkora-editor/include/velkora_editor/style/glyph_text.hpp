#pragma once

// ImWchar is 16-bit here: symbols beyond the Basic Multilingual Plane cannot reach
// ImGui as text, and a few inside it are in neither of the editor's fonts. Labels keep
// the symbols; glyph_text maps each to a Private Use code point whose glyph the editor
// renders into the font atlas (from Symbola).

#include <array>
#include <string>
#include <string_view>

namespace velkora_editor::style {

struct SymbolGlyph {
  char32_t symbol;
  /// The Private Use code point ImGui draws it as.
  char16_t glyph;
};

inline constexpr std::array<SymbolGlyph, 16> symbol_glyphs{{
    {U'📂', 0xE000},
    {U'📄', 0xE001},
    {U'🔗', 0xE002},
    {U'🔶', 0xE003},
    {U'🔷', 0xE004},
    {U'🔹', 0xE005},
    {U'🔍', 0xE006},
    {U'📷', 0xE007},
    {U'🔄', 0xE008},
    {U'🔁', 0xE009},
    {U'⏸', 0xE00A},
    {U'⏭', 0xE00B},
    {U'↶', 0xE00C},
    {U'➕', 0xE00D},
    {U'➖', 0xE00E},
    {U'❓', 0xE00F},
}};

/// `text` (UTF-8) with every symbol of symbol_glyphs replaced by its glyph's code point.
std::string glyph_text(std::string_view text);

}  // namespace velkora_editor::style
