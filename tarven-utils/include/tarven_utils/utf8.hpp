#pragma once

// UTF-8 checks for text that comes from outside (environment variables, file
// names). Well-formed means no overlong forms, no surrogates and no code point past
// U+10FFFF.

#include <string>
#include <string_view>

namespace tarven_utils::text {

/// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// `bytes` as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tarven_utils::text
