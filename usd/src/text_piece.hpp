#pragma once

// How messages quote a piece of the input: never more than a short prefix, always text.

#include <cstddef>
#include <string>
#include <string_view>

namespace usd {

/// Pieces longer than this many characters are cut in messages.
inline constexpr std::size_t kQuotedPieceLength = 40;

/// `piece` as a message shows it: bytes that are not UTF-8 written as "\xff", and a piece
/// longer than `kQuotedPieceLength` characters cut there, followed by "… (<n> characters)".
std::string text_piece(std::string_view piece);

/// `text_piece` between backquotes.
std::string quoted_piece(std::string_view piece);

}  // namespace usd
