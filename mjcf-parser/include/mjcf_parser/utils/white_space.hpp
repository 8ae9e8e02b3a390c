#pragma once

// Unicode white space (the White_Space property) over UTF-8 text.

#include <string_view>
#include <vector>

namespace mjcf_parser::utils {

/// `text` without leading and trailing white space.
std::string_view trim_white_space(std::string_view text);

/// The words of `text`: runs of characters between white space.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace mjcf_parser::utils
