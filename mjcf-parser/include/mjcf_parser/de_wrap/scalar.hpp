#pragma once

// Text to value conversions of the element reader and the texts of its failures.
// Numbers and booleans ignore XML white space (space, tab, line feed, carriage
// return) at both ends; strings and keywords are taken exactly as written.

#include "mjcf_parser/de_wrap/track.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mjcf_parser::de_wrap {

/// `text` without XML white space at both ends.
std::string_view trim_xml_space(std::string_view text);

/// The items of a list value: split at the space character only, a run of spaces
/// being one separator, spaces at both ends skipped.
std::vector<std::string_view> split_items(std::string_view text);

std::optional<bool> parse_bool(std::string_view text);
/// None also for a number past the type's range, or so small that it would be 0 there
/// (`is_number_text` tells that apart from text that is no number).
std::optional<float> parse_f32(std::string_view text);
std::optional<double> parse_f64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
std::optional<std::uint8_t> parse_u8(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);

/// Whether `text` is written as a decimal number (or inf, nan), whatever its range.
bool is_number_text(std::string_view text);

/// "invalid value: string \"<text>\", expected <expected> within its range".
ReadError out_of_range_string(std::string_view text, std::string_view expected);

/// "invalid type: string \"<text>\", expected <expected>".
ReadError invalid_type_string(std::string_view text, std::string_view expected);

/// "invalid type: <what>, expected <expected>" for a value that is not text.
ReadError invalid_type(std::string_view what, std::string_view expected);

/// "invalid length <found>, expected <expected>".
ReadError invalid_length(std::size_t found, std::string_view expected);

/// "expected array length <n>, but found more elements".
ReadError too_many_elements(std::size_t expected);

/// "unknown variant `<text>`, expected ..." with the words in order: one word in
/// backticks; two joined by " or "; more as "one of `a`, `b`, `c`"; none as
/// "there are no variants" in place of the expectation.
ReadError unknown_variant(std::string_view text, std::span<const std::string_view> words);

/// "duplicate field `<key>`" and "missing field `<key>`".
ReadError duplicate_field(std::string_view key);
ReadError missing_field(std::string_view key);

}  // namespace mjcf_parser::de_wrap
