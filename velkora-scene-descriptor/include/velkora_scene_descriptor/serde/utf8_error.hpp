#pragma once

// Where and how a byte string stops being UTF-8.
//
// The first bad sequence is described by its start (the length of the valid prefix)
// and its length: the longest prefix of a well-formed sequence that the bytes begin
// (1 to 3 bytes), or none when the input ends inside a sequence that was well-formed
// so far.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velkora_scene_descriptor::serde {

struct Utf8Error {
  /// Bytes before the bad sequence.
  std::size_t valid_up_to = 0;
  /// Length of the bad sequence; none when the input ends inside it.
  std::optional<std::size_t> error_len;

  /// "invalid utf-8 sequence of {n} bytes from index {i}" or
  /// "incomplete utf-8 byte sequence from index {i}".
  std::string text() const;
};

/// The first bad sequence of `bytes`, or none when they are well-formed UTF-8 (no
/// overlong forms, no surrogates, nothing past U+10FFFF).
std::optional<Utf8Error> first_utf8_error(std::string_view bytes);

}  // namespace velkora_scene_descriptor::serde
