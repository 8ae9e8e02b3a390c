#pragma once

// How deep the arrays and objects of a JSON text nest, found by one pass over its bytes
// (strings skipped) before a reader that recurses over them sees the text.

#include <cstddef>
#include <expected>
#include <string_view>

namespace common_compiler::mesh {

/// Where a JSON text nests one level deeper than `tarven_utils::kMaxNestingDepth`.
struct JsonTooDeep {
  /// The line of the bracket or brace that opens the level, counted from 1.
  std::size_t line;
};

/// The deepest nesting of arrays and objects in `text` (0 for a scalar). The text need not
/// be valid JSON: the reader reports what else is wrong with it.
std::expected<std::size_t, JsonTooDeep> json_depth(std::string_view text);

}  // namespace common_compiler::mesh
