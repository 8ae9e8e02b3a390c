#pragma once

// How messages show text from the input: always as UTF-8, and a quoted piece never more
// than a short prefix.

#include <cstddef>
#include <string>
#include <string_view>

namespace usd {

/// Pieces longer than this many characters are cut in messages.
inline constexpr std::size_t kQuotedPieceLength = 40;
/// Paths longer than this many bytes are cut in messages.
inline constexpr std::size_t kQuotedPathLength = 200;

/// `piece` as a message shows it: escaped as the debug form of strings escapes (bytes that
/// are not UTF-8 written as "\xff", an escaped byte counting as one character), and a piece
/// longer than `kQuotedPieceLength` characters cut there: "<first 40>… (<n> bytes)".
std::string text_piece(std::string_view piece);

/// `text_piece` between backquotes, the length after them: "`<first 40>…` (<n> bytes)".
std::string quoted_piece(std::string_view piece);

/// A scene path as a message shows it: whole up to `kQuotedPathLength` bytes, else "…" and
/// its last `kQuotedPathLength` bytes, where its prim is named, then " (<n> bytes)".
std::string path_piece(std::string_view path);

/// `text` with each byte that is not part of well-formed UTF-8 written as "\xff".
std::string escape_invalid_utf8(std::string_view text);

/// The first character of `text`: its well-formed UTF-8 sequence, or its first byte where
/// none starts there.
std::string_view first_character(std::string_view text);

}  // namespace usd
