#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <string>

#include <fmt/core.h>

namespace tarven_utils::text {

namespace {

/// Shortest round-trip decimal digits of a finite, non-zero magnitude:
/// value = 0.d1d2d3... × 10^(exponent + 1), i.e. d1 is at 10^exponent.
struct Digits {
  std::string digits;
  int exponent = 0;
};

template <class F>
Digits shortest_digits(F magnitude) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(end - buf));
  auto e = s.find('e');
  Digits d;
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.exponent);
  return d;
}

/// Positional notation of digits placed at 10^exponent, with ".0" on whole numbers
/// when `whole_suffix` is set.
std::string positional(const Digits& d, bool whole_suffix) {
  const int n = static_cast<int>(d.digits.size());
  std::string out;
  if (d.exponent < 0) {
    out = "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
  } else if (d.exponent + 1 >= n) {
    out = d.digits;
    out.append(static_cast<std::size_t>(d.exponent + 1 - n), '0');
    if (whole_suffix) out += ".0";
  } else {
    out = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
  }
  return out;
}

/// Exponent notation without "+" or leading zeros: 1e-5, 1.5e16.
std::string exponential(const Digits& d) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'e';
  out += std::to_string(d.exponent);
  return out;
}

template <class F>
std::string non_finite_or_zero(F value, bool whole_suffix, bool* done) {
  *done = true;
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) {
    std::string z = std::signbit(value) ? "-0" : "0";
    return whole_suffix ? z + ".0" : z;
  }
  *done = false;
  return {};
}

template <class F>
std::string debug_form(F value) {
  bool done = false;
  std::string special = non_finite_or_zero(value, true, &done);
  if (done) return special;
  const F magnitude = std::fabs(value);
  const Digits d = shortest_digits(magnitude);
  const bool use_exponent = magnitude < F(1e-4) || magnitude >= F(1e16);
  std::string body = use_exponent ? exponential(d) : positional(d, true);
  return value < 0 ? "-" + body : body;
}

template <class F>
std::string display_form(F value) {
  bool done = false;
  std::string special = non_finite_or_zero(value, false, &done);
  if (done) return special;
  std::string body = positional(shortest_digits(std::fabs(value)), false);
  return value < 0 ? "-" + body : body;
}

}  // namespace

std::string debug(float value) { return debug_form(value); }
std::string debug(double value) { return debug_form(value); }
std::string display(float value) { return display_form(value); }
std::string display(double value) { return display_form(value); }

namespace {

/// The debug escapes of `value`, without the quotes.
std::string debug_escaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    char c = value[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else if (std::size_t length = utf8_sequence_length(value.substr(i)); length > 1) {
          out += value.substr(i, length);
          i += length;
          continue;
        } else if (length == 0) {
          // A byte that is not text is shown, not passed on: the result stays valid UTF-8.
          out += fmt::format("\\x{:02x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out;
}

/// The length of the first `characters` characters of `value`; a byte that starts no
/// character counts as one.
std::size_t excerpt_end(std::string_view value, std::size_t characters) {
  std::size_t end = 0;
  for (std::size_t counted = 0; end < value.size() && counted < characters; ++counted) {
    end += first_character(value.substr(end)).size();
  }
  return end;
}

/// `shown` between `quote` marks; when it is a cut of `value`, with an ellipsis before
/// the closing mark and the length of `value` after it.
std::string excerpt(std::string_view shown, std::string_view quote, bool cut, std::string_view value) {
  std::string out = fmt::format("{}{}{}{}", quote, shown, cut ? "…" : "", quote);
  if (cut) out += fmt::format(" ({} bytes)", value.size());
  return out;
}

}  // namespace

std::string debug(std::string_view value) { return "\"" + debug_escaped(value) + "\""; }

std::string debug_excerpt(std::string_view value, std::string_view quote) {
  const std::size_t end = excerpt_end(value, kExcerptCharacters);
  return excerpt(debug_escaped(value.substr(0, end)), quote, end < value.size(), value);
}

std::string quoted_excerpt(std::string_view value, std::string_view quote, std::size_t characters) {
  const std::size_t end = excerpt_end(value, characters);
  return excerpt(escape_invalid_utf8(value.substr(0, end)), quote, end < value.size(), value);
}

std::string path_excerpt(std::string_view path) {
  if (path.size() <= kPathExcerptBytes) return escape_invalid_utf8(path);
  // The cut starts at a character's first byte.
  std::size_t start = path.size() - kPathExcerptBytes;
  while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xc0) == 0x80) ++start;
  return fmt::format("…{} ({} bytes)", escape_invalid_utf8(path.substr(start)), path.size());
}

}  // namespace tarven_utils::text
