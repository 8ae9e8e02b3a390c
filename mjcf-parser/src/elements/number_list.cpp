/*
 * Turns white-space separated text into vectors of floats or unsigned 32-bit integers. Both public
 * functions share one splitting loop and differ only in the reader they hand it. A reader returns
 * a value or a plain reason, and the loop wraps that reason, with an excerpt of the piece, into a
 * validation error.
 */
#include "number_list.hpp"

#include "mjcf_parser/utils/white_space.hpp"

#include <charconv>
#include <string>

#include <fmt/format.h>
#include <tarven_utils/text.hpp>

namespace mjcf_parser::model {
namespace {

/// Reads every white-space separated piece of `text` in order, stopping at the
/// first piece that does not read.
template <class T, class Read>
std::expected<std::vector<T>, ParseError> split_and_read(std::string_view text, Read read) {
  std::vector<T> values;
  for (std::string_view piece : utils::split_white_space(text)) {
    auto value = read(piece);
    if (!value) {
      // Values already read are discarded: the caller gets a full list or an error, never a
      // partial list.
      return std::unexpected(ParseError::validation(fmt::format("faild to parse vec from:{} {}", tarven_utils::text::quoted_excerpt(piece, ""), value.error())));
    }
    values.push_back(*value);
  }
  return values;
}

std::expected<float, std::string> read_float(std::string_view piece) {
  // `from_chars` does not accept a leading '+', so one is dropped first.
  std::string_view digits = piece.starts_with('+') ? piece.substr(1) : piece;
  float value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Reading must consume the whole piece: "1.5x" stops at 'x' and is refused. Out-of-range is let
  // past here to get its own message below.
  if (end != digits.data() + digits.size() || digits.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    return std::unexpected(std::string("invalid float literal"));
  }
  // Rounded, it would be an infinity or a 0 the file does not say.
  if (ec == std::errc::result_out_of_range) return std::unexpected(std::string("number out of range for f32"));
  return value;
}

std::expected<std::uint32_t, std::string> read_u32(std::string_view piece) {
  std::string_view digits = piece.starts_with('+') ? piece.substr(1) : piece;
  if (digits.empty()) return std::unexpected(std::string("invalid digit found in string"));
  // Digits only, so "-1" and "1.0" fail here and overflow is the only error left for `from_chars`:
  // 4294967295 reads, 4294967296 does not.
  for (char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(std::string("invalid digit found in string"));
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return std::unexpected(std::string("number too large to fit in target type"));
  return value;
}

}  // namespace

std::expected<std::vector<float>, ParseError> parse_float_list(std::string_view text) {
  return split_and_read<float>(text, read_float);
}

std::expected<std::vector<std::uint32_t>, ParseError> parse_u32_list(std::string_view text) {
  return split_and_read<std::uint32_t>(text, read_u32);
}

}  // namespace mjcf_parser::model
