#pragma once

// The encoding of a text file as readers of outside text take it: UTF-8, with or
// without a byte order mark. UTF-16 and UTF-32 (told by their byte order marks, or
// UTF-16 without one by the zero byte beside an ASCII first character) are refused
// with one text that names the encoding, rather than read as broken UTF-8.

#include <expected>
#include <string>
#include <string_view>

namespace tarven_utils::text {

/// `bytes` without a leading UTF-8 byte order mark, or the refusal
/// "text encoded as {encoding} is not read; save it as UTF-8" for UTF-16 or UTF-32.
std::expected<std::string_view, std::string> utf8_text(std::string_view bytes);

}  // namespace tarven_utils::text
