#pragma once

// Pull parser over one JSON document held in memory.
//
// One forward pass with one byte of look-ahead. The position is that of the last
// byte taken from the input, whether it was consumed or only looked at: line from
// 1, column = bytes taken on the line (0 right after a line end: LF, CR LF or a
// lone CR). Syntax errors carry that position at once; content errors start without one and receive it
// where a value reader gives up (`fix_position`).
//
// Nesting: every array or object that a value reader enters takes one level; the
// bracket one past `tarven_utils::kMaxNestingDepth` open ones fails (the nesting
// limit's message, positioned). Skipped values do not count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tarven_utils/nesting_limit.hpp>

#include "velkora_scene_descriptor/serde/read_error.hpp"

namespace velkora_scene_descriptor::serde {

/// The syntax errors of the JSON text.
enum class JsonSyntax : std::uint8_t {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  NestingTooDeep,
};

/// "EOF while parsing a list", "expected `:`", ...
std::string_view syntax_text(JsonSyntax code);

/// How deep the arrays and objects of `bytes` nest, counted by their brackets outside
/// strings, with no other check: at least as deep as any reader of the document goes,
/// and at most one level past `tarven_utils::kMaxNestingDepth` (the count stops there).
std::size_t json_nesting(std::string_view bytes);

/// A JSON number as written: an integer that fits 64 bits, or a float.
struct JsonNumber {
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0;

  /// "integer `5`", "integer `-1`" or "floating point `1.5`".
  std::string found() const;
};

class JsonReader {
public:
  explicit JsonReader(std::string_view bytes) : input_(bytes) {}

  // ---- bytes ------------------------------------------------------------------
  /// The next byte, taken into the look-ahead; none at the end of input.
  std::optional<std::uint8_t> peek();
  /// Drops the looked-at byte (it stays counted in the position).
  void eat_char() { lookahead_.reset(); }
  std::optional<std::uint8_t> next_char();
  /// `peek`, with 0 at the end of input.
  std::uint8_t peek_or_null();
  /// Skips space, tab, line feed and carriage return; returns the next byte, looked at.
  std::optional<std::uint8_t> parse_whitespace();

  // ---- errors -----------------------------------------------------------------
  /// The syntax error at the current position.
  ReadError error(JsonSyntax code) const;
  /// `err` with the current position when it has none yet.
  ReadError fix_position(ReadError err) const;
  /// The value starting at the looked-at byte, read to its end and described in
  /// "invalid type: {}, expected {}" (positioned); "expected value" when no value
  /// starts there; a syntax error met while reading it.
  ReadError peek_invalid_type(std::string_view expected);

  // ---- tokens -----------------------------------------------------------------
  /// The rest of `null`, `true` or `false` after its first byte ("expected ident").
  ReadResult<void> parse_ident(std::string_view rest);
  /// A string whose opening quote was consumed, escapes resolved, checked as UTF-8.
  ReadResult<std::string> parse_str();
  /// A number whose minus sign, if any, was consumed.
  ReadResult<JsonNumber> parse_number(bool positive);
  /// Skips one well-formed value of any kind and depth, without the nesting budget.
  ReadResult<void> ignore_value();

  // ---- structure --------------------------------------------------------------
  /// Takes one nesting level for the looked-at bracket ("nesting deeper than {N} levels";
  /// "nesting of {n} levels exceeds the stack left to read it" when the stack runs short).
  ReadResult<void> enter_nested();
  void leave_nested() { ++depth_left_; }
  /// Inside an array: whether another element follows (handles the commas).
  ReadResult<bool> has_next_element(bool& first);
  /// Inside an object: the next key, or none at the closing brace (left unread).
  ReadResult<std::optional<std::string>> next_key(bool& first);
  ReadResult<void> parse_object_colon();
  /// Takes the closing bracket of an array or object whose contents were read.
  ReadResult<void> end_seq();
  ReadResult<void> end_map();
  /// After the root value only whitespace may follow ("trailing characters").
  ReadResult<void> end();

private:
  /// Moves the position past the byte just taken, input_[index_ - 1].
  void count_taken();
  ReadResult<std::uint16_t> decode_hex_escape();
  ReadResult<void> parse_escape(std::string& out);
  ReadResult<void> parse_unicode_escape(std::string& out);
  ReadResult<void> ignore_str();
  ReadResult<void> ignore_escape();
  ReadResult<void> ignore_number();

  std::string_view input_;
  std::size_t index_ = 0;
  std::optional<std::uint8_t> lookahead_;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;
  std::size_t depth_left_ = tarven_utils::kMaxNestingDepth + 1;
  std::string skip_stack_;
};

}  // namespace velkora_scene_descriptor::serde
