#include "velkora_editor/style/glyph_text.hpp"

#include "tarven_utils/utf8.hpp"

namespace velkora_editor::style {

namespace {

std::string utf8(char32_t c) {
  std::string out;
  tarven_utils::text::append_utf8(out, c);
  return out;
}

}  // namespace

std::string glyph_text(std::string_view text) {
  // UTF-8 is self-synchronising: a symbol's byte sequence found in well-formed text is
  // that symbol, so whole sequences are replaced byte-wise.
  std::string out(text);
  for (const SymbolGlyph& entry : symbol_glyphs) {
    const std::string from = utf8(entry.symbol), to = utf8(entry.glyph);
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  }
  return out;
}

}  // namespace velkora_editor::style
