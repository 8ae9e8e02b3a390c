#pragma once

// The USD value types this reader knows, by their type name.

#include <cstddef>
#include <optional>
#include <string_view>

namespace usd {

enum class ElementKind { Bool, Uchar, Int, Uint, Int64, Uint64, Half, Float, Double, String, Token, Asset };

struct ValueType {
  ElementKind element;
  /// Components per value: 1 for scalars, 2 to 4 for vectors, 4 for quaternions,
  /// rows × rows for matrices.
  std::size_t width = 1;
  /// Rows of a matrix type, 0 otherwise.
  std::size_t rows = 0;
  bool is_array = false;
};

/// The type of a name such as "float", "point3f[]" or "matrix4d"; none for a name this
/// reader does not know (such as "opaque" or a misspelt one).
std::optional<ValueType> find_value_type(std::string_view name);

}  // namespace usd
