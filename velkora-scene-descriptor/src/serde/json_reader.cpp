#include "velkora_scene_descriptor/serde/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <tarven_utils/text_lines.hpp>
#include <tarven_utils/utf8.hpp>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/reader_stack.hpp"

namespace velkora_scene_descriptor::serde {

namespace {

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

std::optional<std::uint16_t> hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return static_cast<std::uint16_t>(b - '0');
  if (b >= 'a' && b <= 'f') return static_cast<std::uint16_t>(b - 'a' + 10);
  if (b >= 'A' && b <= 'F') return static_cast<std::uint16_t>(b - 'A' + 10);
  return std::nullopt;
}

void push_utf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_high_surrogate(std::uint16_t n) { return n >= 0xD800 && n <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t n) { return n >= 0xDC00 && n <= 0xDFFF; }

/// Magnitude of a literal whose float conversion left the double range: above it
/// when its leading digit sits at a positive power of ten, below it otherwise.
bool beyond_double_max(std::string_view int_digits, std::string_view frac_digits, std::int64_t exponent) {
  std::int64_t leading = 0;
  if (int_digits != "0") {
    leading = static_cast<std::int64_t>(int_digits.size()) - 1;
  } else {
    const std::size_t first = frac_digits.find_first_not_of('0');
    if (first == std::string_view::npos) return false;
    leading = -static_cast<std::int64_t>(first) - 1;
  }
  return leading + exponent > 0;
}

}  // namespace

std::string_view syntax_text(JsonSyntax code) {
  switch (code) {
    case JsonSyntax::EofWhileParsingList: return "EOF while parsing a list";
    case JsonSyntax::EofWhileParsingObject: return "EOF while parsing an object";
    case JsonSyntax::EofWhileParsingString: return "EOF while parsing a string";
    case JsonSyntax::EofWhileParsingValue: return "EOF while parsing a value";
    case JsonSyntax::ExpectedColon: return "expected `:`";
    case JsonSyntax::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case JsonSyntax::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case JsonSyntax::ExpectedSomeIdent: return "expected ident";
    case JsonSyntax::ExpectedSomeValue: return "expected value";
    case JsonSyntax::InvalidEscape: return "invalid escape";
    case JsonSyntax::InvalidNumber: return "invalid number";
    case JsonSyntax::NumberOutOfRange: return "number out of range";
    case JsonSyntax::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case JsonSyntax::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonSyntax::KeyMustBeAString: return "key must be a string";
    case JsonSyntax::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case JsonSyntax::TrailingComma: return "trailing comma";
    case JsonSyntax::TrailingCharacters: return "trailing characters";
    case JsonSyntax::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonSyntax::NestingTooDeep: {
      static const std::string text = tarven_utils::nesting_too_deep_message();
      return text;
    }
  }
  return "";
}

std::size_t json_nesting(std::string_view bytes) {
  std::size_t open = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < bytes.size() && deepest <= tarven_utils::kMaxNestingDepth; ++i) {
    const char byte = bytes[i];
    if (in_string) {
      if (byte == '\\') {
        ++i;
      } else if (byte == '"') {
        in_string = false;
      }
      continue;
    }
    switch (byte) {
      case '"': in_string = true; break;
      case '[':
      case '{': deepest = std::max(deepest, ++open); break;
      case ']':
      case '}':
        if (open > 0) --open;
        break;
      default: break;
    }
  }
  return deepest;
}

std::string JsonNumber::found() const {
  switch (kind) {
    case Kind::Unsigned: return found::integer(unsigned_value);
    case Kind::Negative: return found::integer(negative_value);
    case Kind::Float: return found::floating(float_value);
  }
  return {};
}

// ---- bytes ---------------------------------------------------------------------

void JsonReader::count_taken() {
  // A LF, a CR LF pair (at its LF) or a lone CR ends the line.
  if (tarven_utils::text::ends_line(input_, index_ - 1)) {
    ++line_;
    column_ = 0;
  } else {
    ++column_;
  }
}

std::optional<std::uint8_t> JsonReader::peek() {
  if (!lookahead_ && index_ < input_.size()) {
    lookahead_ = static_cast<std::uint8_t>(input_[index_++]);
    count_taken();
  }
  return lookahead_;
}

std::optional<std::uint8_t> JsonReader::next_char() {
  std::optional<std::uint8_t> byte = peek();
  lookahead_.reset();
  return byte;
}

std::uint8_t JsonReader::peek_or_null() { return peek().value_or(0); }

std::optional<std::uint8_t> JsonReader::parse_whitespace() {
  while (true) {
    std::optional<std::uint8_t> byte = peek();
    if (byte && (*byte == ' ' || *byte == '\n' || *byte == '\t' || *byte == '\r')) {
      eat_char();
      continue;
    }
    return byte;
  }
}

// ---- errors --------------------------------------------------------------------

ReadError JsonReader::error(JsonSyntax code) const {
  return ReadError{std::string(syntax_text(code)), line_, column_};
}

ReadError JsonReader::fix_position(ReadError err) const {
  if (!err.has_position()) {
    err.line = line_;
    err.column = column_;
  }
  return err;
}

ReadError JsonReader::peek_invalid_type(std::string_view expected) {
  ReadError err;
  switch (peek_or_null()) {
    case 'n':
      eat_char();
      if (auto r = parse_ident("ull"); !r) return r.error();
      err = invalid_type(found::null, expected);
      break;
    case 't':
      eat_char();
      if (auto r = parse_ident("rue"); !r) return r.error();
      err = invalid_type(found::boolean(true), expected);
      break;
    case 'f':
      eat_char();
      if (auto r = parse_ident("alse"); !r) return r.error();
      err = invalid_type(found::boolean(false), expected);
      break;
    case '-': {
      eat_char();
      auto number = parse_number(false);
      if (!number) return number.error();
      err = invalid_type(number->found(), expected);
      break;
    }
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      auto number = parse_number(true);
      if (!number) return number.error();
      err = invalid_type(number->found(), expected);
      break;
    }
    case '"': {
      eat_char();
      auto text = parse_str();
      if (!text) return text.error();
      err = invalid_type(found::string(*text), expected);
      break;
    }
    case '[': err = invalid_type(found::sequence, expected); break;
    case '{': err = invalid_type(found::map, expected); break;
    default: return error(JsonSyntax::ExpectedSomeValue);
  }
  return fix_position(std::move(err));
}

// ---- tokens --------------------------------------------------------------------

ReadResult<void> JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    std::optional<std::uint8_t> byte = next_char();
    if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));
    if (*byte != static_cast<std::uint8_t>(expected)) return std::unexpected(error(JsonSyntax::ExpectedSomeIdent));
  }
  return {};
}

ReadResult<std::uint16_t> JsonReader::decode_hex_escape() {
  std::uint16_t n = 0;
  for (int i = 0; i < 4; ++i) {
    std::optional<std::uint8_t> byte = next_char();
    if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
    std::optional<std::uint16_t> digit = hex_value(*byte);
    if (!digit) return std::unexpected(error(JsonSyntax::InvalidEscape));
    n = static_cast<std::uint16_t>((n << 4) + *digit);
  }
  return n;
}

ReadResult<void> JsonReader::parse_unicode_escape(std::string& out) {
  auto first = decode_hex_escape();
  if (!first) return std::unexpected(first.error());
  if (is_low_surrogate(*first)) return std::unexpected(error(JsonSyntax::LoneLeadingSurrogateInHexEscape));
  if (!is_high_surrogate(*first)) {
    push_utf8(*first, out);
    return {};
  }
  // A high surrogate must be followed at once by `\u` and a low surrogate.
  for (std::uint8_t expected : {std::uint8_t('\\'), std::uint8_t('u')}) {
    std::optional<std::uint8_t> byte = peek();
    if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
    eat_char();
    if (*byte != expected) return std::unexpected(error(JsonSyntax::UnexpectedEndOfHexEscape));
  }
  auto second = decode_hex_escape();
  if (!second) return std::unexpected(second.error());
  if (!is_low_surrogate(*second)) return std::unexpected(error(JsonSyntax::LoneLeadingSurrogateInHexEscape));
  // U+10000 + (high − 0xD800)·2¹⁰ + (low − 0xDC00)
  push_utf8(0x10000 + ((static_cast<std::uint32_t>(*first) - 0xD800) << 10) + (*second - 0xDC00u), out);
  return {};
}

ReadResult<void> JsonReader::parse_escape(std::string& out) {
  std::optional<std::uint8_t> byte = next_char();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
  switch (*byte) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    case 'u': return parse_unicode_escape(out);
    default: return std::unexpected(error(JsonSyntax::InvalidEscape));
  }
}

ReadResult<std::string> JsonReader::parse_str() {
  std::string out;
  while (true) {
    std::optional<std::uint8_t> byte = next_char();
    if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
    if (*byte == '"') break;
    if (*byte == '\\') {
      if (auto r = parse_escape(out); !r) return std::unexpected(r.error());
    } else if (*byte < 0x20) {
      return std::unexpected(error(JsonSyntax::ControlCharacterWhileParsingString));
    } else {
      out.push_back(static_cast<char>(*byte));
    }
  }
  if (!tarven_utils::text::is_valid_utf8(out)) return std::unexpected(error(JsonSyntax::InvalidUnicodeCodePoint));
  return out;
}

ReadResult<JsonNumber> JsonReader::parse_number(bool positive) {
  std::string int_digits;
  std::string frac_digits;
  std::int64_t exponent = 0;
  bool has_fraction = false;
  bool has_exponent = false;

  std::optional<std::uint8_t> first = next_char();
  if (!first) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));
  if (*first == '0') {
    // Only one leading zero.
    if (is_digit(peek_or_null())) return std::unexpected(error(JsonSyntax::InvalidNumber));
    int_digits = "0";
  } else if (is_digit(*first)) {
    int_digits.push_back(static_cast<char>(*first));
    while (is_digit(peek_or_null())) {
      int_digits.push_back(static_cast<char>(*next_char()));
    }
  } else {
    return std::unexpected(error(JsonSyntax::InvalidNumber));
  }

  if (peek_or_null() == '.') {
    eat_char();
    has_fraction = true;
    while (is_digit(peek_or_null())) {
      frac_digits.push_back(static_cast<char>(*next_char()));
    }
    if (frac_digits.empty()) {
      return std::unexpected(error(peek() ? JsonSyntax::InvalidNumber : JsonSyntax::EofWhileParsingValue));
    }
  }

  bool zero_exponent_overflow = false;
  if (const std::uint8_t e = peek_or_null(); e == 'e' || e == 'E') {
    eat_char();
    has_exponent = true;
    bool positive_exponent = true;
    if (const std::uint8_t sign = peek_or_null(); sign == '+' || sign == '-') {
      eat_char();
      positive_exponent = sign == '+';
    }
    std::optional<std::uint8_t> digit = next_char();
    if (!digit) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));
    if (!is_digit(*digit)) return std::unexpected(error(JsonSyntax::InvalidNumber));
    exponent = *digit - '0';
    while (is_digit(peek_or_null())) {
      const std::int64_t d = *next_char() - '0';
      if (exponent > (std::numeric_limits<std::int32_t>::max() - d) / 10) {
        // An exponent past the 32-bit range: any non-zero number with a positive
        // exponent is out of range, everything else is a zero.
        const bool zero_significand = int_digits.find_first_not_of('0') == std::string::npos &&
                                      frac_digits.find_first_not_of('0') == std::string::npos;
        if (!zero_significand && positive_exponent) return std::unexpected(error(JsonSyntax::NumberOutOfRange));
        while (is_digit(peek_or_null())) eat_char();
        zero_exponent_overflow = true;
        break;
      }
      exponent = exponent * 10 + d;
    }
    if (!positive_exponent) exponent = -exponent;
  }

  JsonNumber number;
  if (zero_exponent_overflow) {
    number.kind = JsonNumber::Kind::Float;
    number.float_value = positive ? 0.0 : -0.0;
    return number;
  }

  if (!has_fraction && !has_exponent) {
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(int_digits.data(), int_digits.data() + int_digits.size(), magnitude);
    if (ec == std::errc{}) {
      if (positive) {
        number.kind = JsonNumber::Kind::Unsigned;
        number.unsigned_value = magnitude;
        return number;
      }
      // -0 and magnitudes past 2⁶³ are floats.
      if (magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
        number.kind = JsonNumber::Kind::Negative;
        number.negative_value = static_cast<std::int64_t>(0 - magnitude);
        return number;
      }
    }
  }

  // Correctly rounded conversion of the literal as written.
  std::string literal = positive ? "" : "-";
  literal += int_digits;
  if (has_fraction) literal += "." + frac_digits;
  if (has_exponent) literal += "e" + std::to_string(exponent);
  double value = 0;
  auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (beyond_double_max(int_digits, frac_digits, exponent)) {
      return std::unexpected(error(JsonSyntax::NumberOutOfRange));
    }
    value = positive ? 0.0 : -0.0;
  } else if (std::isinf(value)) {
    return std::unexpected(error(JsonSyntax::NumberOutOfRange));
  }
  number.kind = JsonNumber::Kind::Float;
  number.float_value = value;
  return number;
}

// ---- skipping --------------------------------------------------------------------

ReadResult<void> JsonReader::ignore_escape() {
  std::optional<std::uint8_t> byte = next_char();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
  switch (*byte) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return {};
    case 'u': {
      auto hex = decode_hex_escape();
      if (!hex) return std::unexpected(hex.error());
      return {};
    }
    default: return std::unexpected(error(JsonSyntax::InvalidEscape));
  }
}

ReadResult<void> JsonReader::ignore_str() {
  while (true) {
    std::optional<std::uint8_t> byte = next_char();
    if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingString));
    if (*byte == '"') return {};
    if (*byte == '\\') {
      if (auto r = ignore_escape(); !r) return r;
    } else if (*byte < 0x20) {
      return std::unexpected(error(JsonSyntax::ControlCharacterWhileParsingString));
    }
  }
}

ReadResult<void> JsonReader::ignore_number() {
  const std::uint8_t first = next_char().value_or(0);
  if (first == '0') {
    if (is_digit(peek_or_null())) return std::unexpected(error(JsonSyntax::InvalidNumber));
  } else if (is_digit(first)) {
    while (is_digit(peek_or_null())) eat_char();
  } else {
    return std::unexpected(error(JsonSyntax::InvalidNumber));
  }
  if (peek_or_null() == '.') {
    eat_char();
    bool any_digit = false;
    while (is_digit(peek_or_null())) {
      eat_char();
      any_digit = true;
    }
    if (!any_digit) return std::unexpected(error(JsonSyntax::InvalidNumber));
  }
  if (const std::uint8_t e = peek_or_null(); e == 'e' || e == 'E') {
    eat_char();
    if (const std::uint8_t sign = peek_or_null(); sign == '+' || sign == '-') eat_char();
    if (!is_digit(next_char().value_or(0))) return std::unexpected(error(JsonSyntax::InvalidNumber));
    while (is_digit(peek_or_null())) eat_char();
  }
  return {};
}

ReadResult<void> JsonReader::ignore_value() {
  // Open brackets of the value live in `skip_stack_`; `enclosing` is the innermost
  // one while a fresh value is read inside it.
  skip_stack_.clear();
  std::optional<char> enclosing;
  while (true) {
    std::optional<std::uint8_t> peeked = parse_whitespace();
    if (!peeked) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));

    std::optional<char> opened;
    switch (*peeked) {
      case 'n':
        eat_char();
        if (auto r = parse_ident("ull"); !r) return r;
        break;
      case 't':
        eat_char();
        if (auto r = parse_ident("rue"); !r) return r;
        break;
      case 'f':
        eat_char();
        if (auto r = parse_ident("alse"); !r) return r;
        break;
      case '-':
        eat_char();
        if (auto r = ignore_number(); !r) return r;
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (auto r = ignore_number(); !r) return r;
        break;
      case '"':
        eat_char();
        if (auto r = ignore_str(); !r) return r;
        break;
      case '[':
      case '{':
        if (enclosing) skip_stack_.push_back(*enclosing);
        enclosing.reset();
        eat_char();
        opened = static_cast<char>(*peeked);
        break;
      default: return std::unexpected(error(JsonSyntax::ExpectedSomeValue));
    }

    bool accept_comma = false;
    char frame = 0;
    if (opened) {
      frame = *opened;
    } else if (enclosing) {
      accept_comma = true;
      frame = *enclosing;
      enclosing.reset();
    } else if (!skip_stack_.empty()) {
      accept_comma = true;
      frame = skip_stack_.back();
      skip_stack_.pop_back();
    } else {
      return {};
    }

    // Close every bracket that ends here; stop at a comma or at a fresh value.
    while (true) {
      std::optional<std::uint8_t> next = parse_whitespace();
      if (!next) {
        return std::unexpected(
            error(frame == '[' ? JsonSyntax::EofWhileParsingList : JsonSyntax::EofWhileParsingObject));
      }
      if (*next == ',' && accept_comma) {
        eat_char();
        break;
      }
      const bool closes = (*next == ']' && frame == '[') || (*next == '}' && frame == '{');
      if (!closes) {
        if (accept_comma) {
          return std::unexpected(
              error(frame == '[' ? JsonSyntax::ExpectedListCommaOrEnd : JsonSyntax::ExpectedObjectCommaOrEnd));
        }
        break;
      }
      eat_char();
      if (skip_stack_.empty()) return {};
      frame = skip_stack_.back();
      skip_stack_.pop_back();
      accept_comma = true;
    }

    if (frame == '{') {
      std::optional<std::uint8_t> quote = parse_whitespace();
      if (!quote) return std::unexpected(error(JsonSyntax::EofWhileParsingObject));
      if (*quote != '"') return std::unexpected(error(JsonSyntax::KeyMustBeAString));
      eat_char();
      if (auto r = ignore_str(); !r) return r;
      std::optional<std::uint8_t> colon = parse_whitespace();
      if (!colon) return std::unexpected(error(JsonSyntax::EofWhileParsingObject));
      if (*colon != ':') return std::unexpected(error(JsonSyntax::ExpectedColon));
      eat_char();
    }
    enclosing = frame;
  }
}

// ---- structure -------------------------------------------------------------------

ReadResult<void> JsonReader::enter_nested() {
  if (--depth_left_ == 0) return std::unexpected(error(JsonSyntax::NestingTooDeep));
  if (!stack_allows_level()) {
    ReadError refused = error(JsonSyntax::NestingTooDeep);
    refused.text = tarven_utils::nesting_outruns_stack_message(tarven_utils::kMaxNestingDepth + 1 - depth_left_);
    return std::unexpected(std::move(refused));
  }
  return {};
}

ReadResult<bool> JsonReader::has_next_element(bool& first) {
  std::optional<std::uint8_t> byte = parse_whitespace();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingList));
  if (*byte == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (*byte != ',') return std::unexpected(error(JsonSyntax::ExpectedListCommaOrEnd));
  eat_char();
  std::optional<std::uint8_t> after = parse_whitespace();
  if (!after) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));
  if (*after == ']') return std::unexpected(error(JsonSyntax::TrailingComma));
  return true;
}

ReadResult<std::optional<std::string>> JsonReader::next_key(bool& first) {
  std::optional<std::uint8_t> byte = parse_whitespace();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingObject));
  if (*byte == '}') return std::optional<std::string>();
  if (first) {
    first = false;
  } else if (*byte == ',') {
    eat_char();
    byte = parse_whitespace();
  } else {
    return std::unexpected(error(JsonSyntax::ExpectedObjectCommaOrEnd));
  }
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingValue));
  if (*byte == '}') return std::unexpected(error(JsonSyntax::TrailingComma));
  if (*byte != '"') return std::unexpected(error(JsonSyntax::KeyMustBeAString));
  eat_char();
  auto key = parse_str();
  if (!key) return std::unexpected(key.error());
  return std::optional<std::string>(std::move(*key));
}

ReadResult<void> JsonReader::parse_object_colon() {
  std::optional<std::uint8_t> byte = parse_whitespace();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingObject));
  if (*byte != ':') return std::unexpected(error(JsonSyntax::ExpectedColon));
  eat_char();
  return {};
}

ReadResult<void> JsonReader::end_seq() {
  std::optional<std::uint8_t> byte = parse_whitespace();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingList));
  if (*byte == ']') {
    eat_char();
    return {};
  }
  if (*byte == ',') {
    eat_char();
    std::optional<std::uint8_t> after = parse_whitespace();
    if (after && *after == ']') return std::unexpected(error(JsonSyntax::TrailingComma));
  }
  return std::unexpected(error(JsonSyntax::TrailingCharacters));
}

ReadResult<void> JsonReader::end_map() {
  std::optional<std::uint8_t> byte = parse_whitespace();
  if (!byte) return std::unexpected(error(JsonSyntax::EofWhileParsingObject));
  if (*byte == '}') {
    eat_char();
    return {};
  }
  if (*byte == ',') return std::unexpected(error(JsonSyntax::TrailingComma));
  return std::unexpected(error(JsonSyntax::TrailingCharacters));
}

ReadResult<void> JsonReader::end() {
  if (parse_whitespace()) return std::unexpected(error(JsonSyntax::TrailingCharacters));
  return {};
}

}  // namespace velkora_scene_descriptor::serde
