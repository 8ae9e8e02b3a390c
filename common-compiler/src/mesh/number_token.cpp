/*
 * Turns text tokens into numbers in two steps: a grammar check of the token, then std::from_chars
 * for the value. The float and double readers share one template built on is_decimal_number, while
 * whole numbers get a digit check of their own. A token that fails either step gives nullopt.
 */
#include "number_token.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace common_compiler::mesh::detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// std::from_chars takes a leading minus but no plus, so one plus is dropped here.
std::string_view without_plus(std::string_view token) {
  return token.starts_with('+') ? token.substr(1) : token;
}

template <class F>
std::optional<F> read_decimal(std::string_view token) {
  // Needed before from_chars, which would accept `inf` and `nan`.
  if (!is_decimal_number(token)) return std::nullopt;
  const std::string_view digits = without_plus(token);
  F value{};
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

bool is_decimal_number(std::string_view token) {
  if (token.starts_with('+') || token.starts_with('-')) token.remove_prefix(1);
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < token.size() && is_digit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && is_digit(token[i])) ++i, ++digits;
  }
  // Digits on both sides of the point share one count, so `5.` and `.5` pass while `.` and `-` do
  // not.
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < token.size() && is_digit(token[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == token.size();
}

std::optional<float> read_decimal_f32(std::string_view token) { return read_decimal<float>(token); }
std::optional<double> read_decimal_f64(std::string_view token) { return read_decimal<double>(token); }

std::optional<std::int64_t> read_whole_number(std::string_view token, std::int64_t min, std::int64_t max) {
  const std::string_view body = token.starts_with('+') || token.starts_with('-') ? token.substr(1) : token;
  // Tested with one sign off: `+-5` leaves `-5` and is refused, whereas from_chars would read -5
  // once the plus is gone.
  if (body.empty() || !std::all_of(body.begin(), body.end(), is_digit)) return std::nullopt;
  const std::string_view digits = without_plus(token);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace common_compiler::mesh::detail
