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

/// The piece's first `kQuotedPieceLength` characters (a byte that starts no UTF-8 character
/// counting as one), escaped as the debug form of strings escapes them, without its quotes;
/// and " (<n> bytes)" when the piece is longer, else nothing.
std::pair<std::string, std::string> cut_piece(std::string_view piece) {
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < piece.size() && count < kQuotedPieceLength; ++count)
    cut += first_character(piece.substr(cut)).size();
  std::string shown = tarven_utils::text::debug(piece.substr(0, cut));
  shown = shown.substr(1, shown.size() - 2);
  if (cut == piece.size()) return {shown, ""};
  return {shown + "…", fmt::format(" ({} bytes)", piece.size())};
}

}  // namespace

std::string_view first_character(std::string_view text) {
  return text.substr(0, std::max<std::size_t>(1, character_length(text)));
}

std::string text_piece(std::string_view piece) {
  auto [shown, length] = cut_piece(piece);
  return shown + length;
}

std::string quoted_piece(std::string_view piece) {
  auto [shown, length] = cut_piece(piece);
  return "`" + shown + "`" + length;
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
  if (path.size() <= kQuotedPathLength) return escape_invalid_utf8(path);
  // The cut starts at a character's first byte.
  std::size_t start = path.size() - kQuotedPathLength;
  while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xc0) == 0x80) ++start;
  return fmt::format("…{} ({} bytes)", escape_invalid_utf8(path.substr(start)), path.size());
}

}  // namespace usd
