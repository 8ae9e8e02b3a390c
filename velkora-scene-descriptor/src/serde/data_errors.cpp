#include "velkora_scene_descriptor/serde/data_errors.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include <tarven_utils/text.hpp>

#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

namespace found {

std::string boolean(bool value) { return fmt::format("boolean `{}`", value); }
std::string integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }
std::string integer(std::int64_t value) { return fmt::format("integer `{}`", value); }
std::string floating(double value) { return fmt::format("floating point `{}`", shortest_float_text(value)); }
std::string string(std::string_view value) { return "string " + tarven_utils::text::debug_excerpt(value); }

}  // namespace found

std::string shortest_float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0.0";

  // Shortest round-trip digits d1 d2 ... dn with value = 0.d1...dn × 10^point.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  const char* exp_begin = scientific.data() + e + 1;
  if (*exp_begin == '+') ++exp_begin;
  std::from_chars(exp_begin, scientific.data() + scientific.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;

  std::string body;
  if (length <= point && point <= 16) {
    body = digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
  } else if (0 < point && point <= 16) {
    body = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  } else if (-5 < point && point <= 0) {
    body = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (length == 1) {
    body = digits + "e" + std::to_string(point - 1);
  } else {
    body = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(point - 1);
  }
  return sign + body;
}

ReadError invalid_type(std::string_view found, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", found, expected)};
}

ReadError invalid_value(std::string_view found, std::string_view expected) {
  return {fmt::format("invalid value: {}, expected {}", found, expected)};
}

ReadError invalid_length(std::size_t length, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", length, expected)};
}

ReadError missing_field(std::string_view key) { return {fmt::format("missing field `{}`", key)}; }

ReadError duplicate_field(std::string_view key) { return {fmt::format("duplicate field `{}`", key)}; }

ReadError unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string list;
  if (variants.size() == 1) {
    list = fmt::format("`{}`", variants[0]);
  } else if (variants.size() == 2) {
    list = fmt::format("`{}` or `{}`", variants[0], variants[1]);
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) list += ", ";
      list += fmt::format("`{}`", variants[i]);
    }
  }
  return {fmt::format("unknown variant {}, expected {}", tarven_utils::text::quoted_excerpt(name), list)};
}

std::string length_text(std::string_view expecting, std::size_t count) {
  return fmt::format("{} with {} {}", expecting, count, count == 1 ? "element" : "elements");
}

std::string fixed_array_expecting(std::size_t length) {
  if (length == 0) return "an empty array";
  return fmt::format("an array of length {}", length);
}

}  // namespace velkora_scene_descriptor::serde
