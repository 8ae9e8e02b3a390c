#pragma once

// The object-notation text of asset meta files, as a small value tree with a reader and
// a writer. The subset read and written:
//   records      Name(field: value, ...) or (field: value, ...), a trailing comma allowed;
//   variants     Name (a unit variant, also `None`), Name(value, ...) (also `Some(value)`);
//   lists        [value, ...];
//   scalars      true / false, numbers (integers and decimals with an exponent), quoted
//                strings with \" \\ \n \t \r \u{...} escapes;
//   comments     // to the end of the line, /* ... */.
// Errors carry the line and column (from 1) where the reader stopped.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace render_toolkit::io::notation {

struct Value;

/// Where a value starts in its text.
struct Position {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
};

/// A record: its optional type name and its fields in the order written.
struct Record {
  std::optional<std::string> name;
  std::vector<std::pair<std::string, Value>> fields;
};
/// A variant by name: a unit (no data) or with its data in parentheses.
struct Variant {
  std::string name;
  std::optional<std::vector<Value>> data;
};
struct List {
  std::vector<Value> items;
};
/// A number as written, read when its type is known.
struct Number {
  std::string text;
};
struct String {
  std::string value;
};
struct Bool {
  bool value;
};

struct Value {
  std::variant<Record, Variant, List, Number, String, Bool> kind;
  Position at;

  static Value record(std::optional<std::string> name, std::vector<std::pair<std::string, Value>> fields);
  static Value unit(std::string name);
  static Value variant(std::string name, std::vector<Value> data);
  static Value list(std::vector<Value> items);
  static Value number(std::string text);
  static Value string(std::string value);
  static Value boolean(bool value);
};

/// "line:column: message".
std::string error_at(Position at, std::string_view message);

/// Reads one value, with nothing but white space and comments after it.
std::expected<Value, std::string> parse(std::string_view text);

/// The value's text, four spaces per level; fields, variant data and list items one a
/// line, each followed by a comma.
std::string write(const Value& value);

}  // namespace render_toolkit::io::notation
