// The editor's font files, built in: the build names the Debian files in
// VELKORA_EDITOR_INTER_MEDIUM, VELKORA_EDITOR_DROID_SANS_FALLBACK and
// VELKORA_EDITOR_SYMBOLA, and the assembler includes their bytes.

#include <span>

#include "velkora_editor/style/editor_fonts.hpp"

// clang-format off
#define VELKORA_EDITOR_EMBED(symbol, path)            \
  asm(".pushsection .rodata\n"                        \
      ".balign 16\n"                                  \
      ".hidden " #symbol "\n.globl " #symbol "\n"     \
      #symbol ":\n"                                   \
      ".incbin \"" path "\"\n"                        \
      ".hidden " #symbol "_end\n.globl " #symbol "_end\n" \
      #symbol "_end:\n"                               \
      ".popsection\n")
// clang-format on

VELKORA_EDITOR_EMBED(velkora_editor_inter_medium, VELKORA_EDITOR_INTER_MEDIUM);
// The path must be a string literal, because the macro joins it with the assembler text around it;
// a file that cannot be found stops the build.
VELKORA_EDITOR_EMBED(velkora_editor_droid_sans_fallback, VELKORA_EDITOR_DROID_SANS_FALLBACK);
VELKORA_EDITOR_EMBED(velkora_editor_symbola, VELKORA_EDITOR_SYMBOLA);

extern "C" {
// C linkage keeps these names equal to the assembler labels. They must be arrays: a pointer
// declaration would read the font's first bytes as an address.
extern const std::byte velkora_editor_inter_medium[], velkora_editor_inter_medium_end[];
extern const std::byte velkora_editor_droid_sans_fallback[], velkora_editor_droid_sans_fallback_end[];
extern const std::byte velkora_editor_symbola[], velkora_editor_symbola_end[];
}

namespace velkora_editor::style {

// The end label sits right behind the last byte, so the two addresses give the size without a
// stored length. The span views static read-only data, which nobody may free.
std::span<const std::byte> inter_medium_font() {
  return {velkora_editor_inter_medium, velkora_editor_inter_medium_end};
}
std::span<const std::byte> droid_sans_fallback_font() {
  return {velkora_editor_droid_sans_fallback, velkora_editor_droid_sans_fallback_end};
}
// The font setup reads this one through FreeType, glyph by glyph, instead of adding it to the
// atlas.
std::span<const std::byte> symbola_font() { return {velkora_editor_symbola, velkora_editor_symbola_end}; }

}  // namespace velkora_editor::style
