#include "json_numbers.hpp"

#include "number_token.hpp"

#include <fmt/format.h>
#include <tarven_utils/text.hpp>
#include <tarven_utils/utf8.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace common_compiler::mesh {

using tarven_utils::text::escape_invalid_utf8;
using tarven_utils::text::kExcerptCharacters;
using tarven_utils::text::quoted_excerpt;

namespace {

// The members whose values (or array elements) are integers wherever they appear.
constexpr std::array<std::string_view, 28> kIntegerMembers = {
    "bufferView", "byteOffset", "componentType", "count",    "buffer", "byteLength", "byteStride",
    "target",     "indices",    "material",      "mode",     "mesh",   "skin",       "camera",
    "scene",      "source",     "sampler",       "texCoord", "index",  "node",       "input",
    "output",     "magFilter",  "minFilter",     "wrapS",    "wrapT",  "skeleton",   "inverseBindMatrices"};
// The members whose arrays hold integers.
constexpr std::array<std::string_view, 3> kIntegerLists = {"children", "nodes", "joints"};
// Objects whose every member is an accessor index.
constexpr std::array<std::string_view, 2> kIndexObjects = {"attributes", "targets"};

constexpr std::int64_t kLargestWhole = (std::int64_t{1} << 53) - 1;

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct Container {
  bool object = false;
  std::string_view key;     // the member this container is the value of (an array's for its elements)
  std::string_view member;  // an object's current member
  bool free = false;        // within `extras` or `extensions`: anything goes
};

// A bare word of the text: a literal or a number, or the start of what the reader refuses.
bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
         c == '.' || c == '_';
}

/// JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, the decimal grammar without
/// a plus sign, leading zeros or a bare point.
bool is_json_number(std::string_view word) {
  if (!detail::is_decimal_number(word) || word.starts_with('+')) return false;
  const std::string_view body = word.substr(word.starts_with('-') ? 1 : 0);
  const std::size_t point = body.find('.');
  const std::size_t integer_digits = std::min(body.find_first_not_of("0123456789"), body.size());
  if (integer_digits == 0 || (body[0] == '0' && integer_digits > 1)) return false;
  return point == std::string_view::npos || (point + 1 < body.size() && body[point + 1] >= '0' && body[point + 1] <= '9');
}

}  // namespace

std::expected<void, BadJsonNumber> check_gltf_numbers(std::string_view text) {
  std::vector<Container> open;
  std::size_t line = 1;
  std::string_view last_string;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    if (c == '"') {
      const std::size_t start = i + 1;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;  // the escaped character cannot end the string
      last_string = text.substr(start, std::min(i, text.size()) - start);
    } else if (c == ':' && !open.empty() && open.back().object) {
      open.back().member = last_string;
    } else if (c == '{' || c == '[') {
      const Container* parent = open.empty() ? nullptr : &open.back();
      const std::string_view key = parent == nullptr ? std::string_view() : parent->object ? parent->member : parent->key;
      const bool free = parent != nullptr && (parent->free || key == "extras" || key == "extensions");
      open.push_back({c == '{', key, {}, free});
    } else if ((c == '}' || c == ']') && !open.empty()) {
      open.pop_back();
    } else if (is_word_char(c)) {
      std::size_t end = i;
      while (end < text.size() && is_word_char(text[end])) ++end;
      const std::string_view token = text.substr(i, end - i);
      i = end - 1;
      if (token == "true" || token == "false" || token == "null" || open.empty() || open.back().free) continue;
      const Container& in = open.back();
      const std::string_view key = in.object ? in.member : in.key;
      const bool integer = in.object ? is_one_of(key, kIntegerMembers) || is_one_of(in.key, kIndexObjects)
                                     : is_one_of(key, kIntegerLists);
      const auto fail = [&](std::string_view what) {
        return std::unexpected(BadJsonNumber{
            line, fmt::format("`{}` value {} is not {}", escape_invalid_utf8(key.substr(0, kExcerptCharacters)),
                              quoted_excerpt(token), what)});
      };
      if (!is_json_number(token)) return fail("a number");
      if (integer && (token.starts_with('-') || !detail::read_whole_number(token, 0, kLargestWhole)))
        return fail(fmt::format("a whole number from 0 to {}", kLargestWhole));
      if (!detail::read_decimal_f64(token)) return fail("a finite number");
    }
  }
  return {};
}

}  // namespace common_compiler::mesh
