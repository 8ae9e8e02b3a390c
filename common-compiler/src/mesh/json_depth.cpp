/*
 * One loop with a depth counter and an in-string flag stands in for recursion, and it stops at the
 * first bracket past the limit.
 */
#include "json_depth.hpp"

#include <tarven_utils/nesting_limit.hpp>

namespace common_compiler::mesh {

std::expected<std::size_t, JsonTooDeep> json_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  std::size_t line = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In "\r\n" only the `\n` counts; a lone `\r` counts by itself.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    if (in_string) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > tarven_utils::kMaxNestingDepth) return std::unexpected(JsonTooDeep{line});
      if (depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // An unmatched closer is ignored, so the unsigned depth cannot wrap below 0.
      --depth;
    }
  }
  return deepest;
}

}  // namespace common_compiler::mesh
