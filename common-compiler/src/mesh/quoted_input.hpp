#pragma once

// Pieces of a file quoted in messages: always text (bytes that start no well-formed UTF-8
// sequence are written \xNN) and always short.

#include <cstddef>
#include <string>
#include <string_view>

namespace common_compiler::mesh::detail {

/// Characters of a token a message quotes; a longer token is cut and its length given.
inline constexpr std::size_t kQuotedCharacters = 40;

/// `bytes` with each byte that starts no well-formed UTF-8 sequence written as \xNN.
std::string escaped_text(std::string_view bytes);

/// "`{token}`", or "`{first 40 characters}…` ({n} bytes)" for a longer one, escaped as
/// `escaped_text` does (an escaped byte counts as one character).
std::string quoted_token(std::string_view token);

/// Characters of a message of a library reader that are kept: such a message may quote the
/// file at any length.
inline constexpr std::size_t kReaderMessageCharacters = 400;

/// A library reader's message as text: escaped as `escaped_text` does, and cut to 400
/// characters with "… ({n} bytes)" after a longer one.
std::string reader_message(std::string_view message);

}  // namespace common_compiler::mesh::detail
