#include "usd/message_text.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"

namespace usd {
namespace {

/// The bytes of the well-formed UTF-8 character that `rest` starts with; 0 when its first
/// byte starts none.
std::size_t character_length(std::string_view rest) {
  for (std::size_t length = 1; length <= std::min<std::size_t>(4, rest.size()); ++length) {
    if (tarven_utils::text::is_valid_utf8(rest.substr(0, length))) return length;
  }
  return 0;
}

/// The byte length of the first `characters` characters of `text`, and the number of
/// characters it holds; a byte that starts no UTF-8 character counts as one.
std::pair<std::size_t, std::size_t> prefix_of(std::string_view text, std::size_t characters) {
  std::size_t count = 0, end = text.size();
  for (std::size_t i = 0; i < text.size(); ++count) {
    if (count == characters) end = i;
    i += first_character(text.substr(i)).size();
  }
  return {end, count};
}

}  // namespace

std::string_view first_character(std::string_view text) {
  return text.substr(0, std::max<std::size_t>(1, character_length(text)));
}

std::string text_piece(std::string_view piece) {
  auto [cut, characters] = prefix_of(piece, kQuotedPieceLength);
  // The debug form escapes bytes that are not text; its quotes are dropped.
  std::string shown = tarven_utils::text::debug(piece.substr(0, cut));
  shown = shown.substr(1, shown.size() - 2);
  if (cut == piece.size()) return shown;
  return fmt::format("{}… ({} characters)", shown, characters);
}

std::string escape_invalid_utf8(std::string_view text) {
  if (tarven_utils::text::is_valid_utf8(text)) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t length = character_length(text.substr(i))) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(static_cast<unsigned char>(text[i++])));
    }
  }
  return out;
}

std::string path_piece(std::string_view path) {
  // Paths are names, which are text: characters are counted by their lead bytes.
  if (path.size() <= kQuotedPathLength) return escape_invalid_utf8(path);
  std::size_t start = path.size() - kQuotedPathLength;
  while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xc0) == 0x80) ++start;
  return fmt::format("…{} ({} characters)", escape_invalid_utf8(path.substr(start)), path.size());
}

std::string quoted_piece(std::string_view piece) { return "`" + text_piece(piece) + "`"; }

}  // namespace usd
