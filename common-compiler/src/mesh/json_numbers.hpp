#pragma once

// The numbers of a glTF JSON text, checked by one pass over its bytes before the glTF
// reader sees them: the reader reads an index or offset of −12 or 1e+30 as 0 and keeps an
// infinity written as 1e309.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace common_compiler::mesh {

/// A number the glTF reader would bend, with its line.
struct BadJsonNumber {
  std::size_t line = 0;
  /// "`{key}` value `{token}` is not a number" (a word that is neither a JSON number nor
  /// `true`, `false` or `null`), "... is not a finite number" or "... is not a whole number
  /// from 0 to 9007199254740991".
  std::string message;
};

/// Every bare word outside `extras` and `extensions` is a literal or a finite JSON number,
/// and every number the glTF schema makes an integer (a count, an offset, a length, a
/// stride, an enumeration, an index, and the attribute indices of `attributes` and
/// `targets`) a whole number from 0 to 2⁵³ − 1 without a sign.
/// Other faults of the text are left to the reader.
std::expected<void, BadJsonNumber> check_gltf_numbers(std::string_view text);

}  // namespace common_compiler::mesh
