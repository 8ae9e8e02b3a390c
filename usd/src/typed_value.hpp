#pragma once

// Gives a written value the meaning of its USD type.

#include <expected>
#include <string>
#include <string_view>

#include "usd/value.hpp"
#include "usda_syntax.hpp"

namespace usd {

/// Where and why a written value does not fit its type.
struct ValueMismatch {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string what;
  /// A written number too large for its type: the reader names the attribute it was for.
  bool out_of_range = false;
};

/// The value of `node` as the type `type_name` ("float3", "token[]", "dictionary", ...).
/// A type this reader does not know keeps the written text; None is a blocked value.
std::expected<Value, ValueMismatch> typed_value(const SyntaxNode& node, std::string_view type_name);

/// The value of `node` without a declared type: whole numbers are int64, other numbers
/// double, quoted texts strings, true and false bool, other names tokens.
Value untyped_value(const SyntaxNode& node);

}  // namespace usd
