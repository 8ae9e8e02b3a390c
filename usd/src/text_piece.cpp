#include "text_piece.hpp"

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace usd {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

/// The byte length of the first `characters` characters of `text` (a character being a
/// lead byte with its continuation bytes), and the number of characters it holds.
std::pair<std::size_t, std::size_t> prefix_of(std::string_view text, std::size_t characters) {
  std::size_t count = 0, end = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
    if (count == characters) end = i;
    ++count;
  }
  return {count > characters ? end : text.size(), count};
}

}  // namespace

std::string text_piece(std::string_view piece) {
  auto [cut, characters] = prefix_of(piece, kQuotedPieceLength);
  // The debug form escapes bytes that are not text; its quotes are dropped.
  std::string shown = tarven_utils::text::debug(piece.substr(0, cut));
  shown = shown.substr(1, shown.size() - 2);
  if (cut == piece.size()) return shown;
  return fmt::format("{}… ({} characters)", shown, characters);
}

std::string quoted_piece(std::string_view piece) { return "`" + text_piece(piece) + "`"; }

}  // namespace usd
