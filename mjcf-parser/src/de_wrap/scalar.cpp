/*
 * Converts attribute and element text to booleans, integers and floats, and builds the error texts
 * for values that do not fit. The numeric parsers trim XML white space, check the spelling
 * themselves and only then call from_chars, because the accepted grammar differs from that of
 * from_chars. They return none for any failure without saying why; the ReadError builders are
 * separate functions that word the reason.
 */
#include "mjcf_parser/de_wrap/scalar.hpp"

#include <tarven_utils/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

namespace mjcf_parser::de_wrap {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignore_case(std::string_view a, std::string_view b) {
  // The casts are needed because std::tolower is undefined for negative values other than EOF,
  // which a plain char can hold for non-ASCII bytes.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Decimal float text: optional sign, digits with an optional point (digits on at
// least one side), optional exponent; or inf, infinity, nan in any letter case.
// Returns the text without a leading "+", ready for from_chars, or none.
std::optional<std::string_view> float_text(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // These words must match the whole body, so `-INF` is accepted and `info` is not. A minus is
  // kept by returning the full text; a plus is dropped, since from_chars refuses it.
  if (equals_ignore_case(body, "inf") || equals_ignore_case(body, "infinity") || equals_ignore_case(body, "nan"))
    return negative ? text : body;
  std::size_t i = 0;
  std::size_t int_digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
  }
  // Digits may stand on either side of the point: `.5` and `5.` pass, while `.` alone and the
  // empty text count zero digits and fail.
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
    // An exponent mark needs digits after it, so `1e` and `1e+` are refused here; from_chars would
    // read the 1 and stop before the `e`.
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  return negative ? text : body;
}

// A literal too large for F, or too small to be anything but zero in it, does not read:
// rounded, it would be an infinity or a 0 that the file does not say.
template <class F>
std::optional<F> parse_float(std::string_view text) {
  std::optional<std::string_view> checked = float_text(trim_xml_space(text));
  if (!checked) return std::nullopt;
  F value{};
  auto [end, ec] = std::from_chars(checked->data(), checked->data() + checked->size(), value);
  // An out-of-range literal such as `1e999` sets ec, and the end check demands that the whole
  // literal was consumed.
  if (ec != std::errc() || end != checked->data() + checked->size()) return std::nullopt;
  return value;
}

// Reads an optional sign and decimal digits, with no point, exponent or base prefix. Without
// allow_minus even `-0` is refused, because the minus stays in the body and fails the digit check.
template <class I>
std::optional<I> parse_integer(std::string_view text, bool allow_minus) {
  std::string_view body = trim_xml_space(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || (allow_minus && body.front() == '-'))) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // One sign at most has been removed by now, so a second one, as in `+-5`, fails here.
  if (body.empty() || !std::all_of(body.begin(), body.end(), is_digit)) return std::nullopt;
  // The minus goes back on before conversion so that the range check sees the signed value:
  // `-2147483648` fits an int32_t, although its digits alone would not.
  std::string digits = negative ? "-" + std::string(body) : std::string(body);
  I value{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// Strips just the four XML white space characters, a narrower set than the Unicode one of
// trim_white_space. The result is a view into `text` and lives no longer than it.
std::string_view trim_xml_space(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Only the space character separates items; a tab or line break stays inside its item. Runs of
// spaces yield no empty items, so `1  2 ` gives `1` and `2`, and blank text gives an empty list.
// The items are views into `text`.
std::vector<std::string_view> split_items(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    items.push_back(text.substr(i, end - i));
    i = end;
  }
  return items;
}

std::optional<bool> parse_bool(std::string_view text) {
  std::string_view word = trim_xml_space(text);
  if (word == "true" || word == "1") return true;
  if (word == "false" || word == "0") return false;
  return std::nullopt;
}

std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }
std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_integer<std::int32_t>(text, true); }
std::optional<std::uint8_t> parse_u8(std::string_view text) { return parse_integer<std::uint8_t>(text, false); }
std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_integer<std::uint32_t>(text, false); }
std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_integer<std::uint64_t>(text, false); }

// Checks spelling, not range: `1e999` is number text although parse_f64 gives none for it. That
// difference tells a number out of range from text that is no number.
bool is_number_text(std::string_view text) { return float_text(trim_xml_space(text)).has_value(); }

ReadError out_of_range_string(std::string_view text, std::string_view expected) {
  return {fmt::format("invalid value: string {}, expected {} within its range", tarven_utils::text::debug_excerpt(text),
                      expected)};
}

ReadError invalid_type_string(std::string_view text, std::string_view expected) {
  return invalid_type("string " + tarven_utils::text::debug_excerpt(text), expected);
}

ReadError invalid_type(std::string_view what, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", what, expected)};
}

ReadError invalid_length(std::size_t found, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", found, expected)};
}

ReadError too_many_elements(std::size_t expected) {
  return {fmt::format("expected array length {}, but found more elements", expected)};
}

// The wording follows the number of accepted words: none, one, two joined by "or", or a list such
// as "one of `a`, `b`, `c`" from three upwards.
ReadError unknown_variant(std::string_view text, std::span<const std::string_view> words) {
  const std::string word = tarven_utils::text::quoted_excerpt(text);
  if (words.empty()) return {fmt::format("unknown variant {}, there are no variants", word)};
  std::string expected;
  if (words.size() == 1) {
    expected = fmt::format("`{}`", words[0]);
  } else if (words.size() == 2) {
    expected = fmt::format("`{}` or `{}`", words[0], words[1]);
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) expected += ", ";
      expected += fmt::format("`{}`", words[i]);
    }
  }
  return {fmt::format("unknown variant {}, expected {}", word, expected)};
}

ReadError duplicate_field(std::string_view key) { return {fmt::format("duplicate field `{}`", key)}; }
ReadError missing_field(std::string_view key) { return {fmt::format("missing field `{}`", key)}; }

}  // namespace mjcf_parser::de_wrap
