#pragma once

// UTF-8 checks for text that comes from outside (environment variables, file names,
// input quoted in messages), its characters and escapes, and the encoding of one code
// point. Well-formed means no overlong forms, no surrogates and no code point past U+10FFFF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarven_utils::text {

/// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// The offset of the first byte of `bytes` that starts no well-formed sequence, or none.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

/// The length of the well-formed sequence `bytes` starts with (1 to 4), or 0 when its
/// first byte starts none or `bytes` is empty.
std::size_t utf8_sequence_length(std::string_view bytes);

/// The first character of non-empty `text`: its well-formed UTF-8 sequence, or its first
/// byte where none starts there.
std::string_view first_character(std::string_view text);

/// `text` with each byte that starts no well-formed sequence written as "\xff".
std::string escape_invalid_utf8(std::string_view text);

/// `bytes` as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// Appends the UTF-8 form of `code_point` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace tarven_utils::text
