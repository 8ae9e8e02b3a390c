#pragma once

// Splitting a line of a text header into its whitespace-separated words.

#include <string_view>
#include <vector>

namespace tarven_utils {

/// The words of `line`, separated by runs of ASCII whitespace; views into `line`.
std::vector<std::string_view> split_words(std::string_view line);

}  // namespace tarven_utils
