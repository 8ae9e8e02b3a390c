#pragma once

// Dictionaries in AFL's format: one token a line, `name="value"` or `"value"`, with
// `\\`, `\"` and `\xNN` escapes; blank lines and lines starting with '#' are skipped.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarven_fuzz::driver {

/// The tokens of a dictionary text, or the first bad line's number and text.
std::expected<std::vector<std::string>, std::string> parse_dictionary(std::string_view text);

std::expected<std::vector<std::string>, std::string> read_dictionary(const std::filesystem::path& path);

}  // namespace tarven_fuzz::driver
