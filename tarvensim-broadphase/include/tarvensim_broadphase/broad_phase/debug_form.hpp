#pragma once

// The debug form of the broad phase's algorithm and filter records, in the code
// base's shared layout: `Name { field: value, field: value }` for a record (just
// `Name` without fields), `(a, b)` for a tuple of filters (`(a,)` with one member).

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace tarvensim_broadphase::broad_phase {

/// One field of a record: its name and the debug text of its value.
struct DebugField {
  std::string_view name;
  std::string text;
};

/// "Name { a: 1, b: 2 }", or "Name" without fields.
std::string debug_record(std::string_view name, std::initializer_list<DebugField> fields);

/// "(a, b)" with each member's `debug`; a one-member tuple reads "(a,)".
template <class... T>
std::string debug_tuple(const std::tuple<T...>& members) {
  std::string out = "(";
  std::apply(
      [&](const auto&... m) {
        std::size_t i = 0;
        ((out += (i++ > 0 ? ", " : ""), out += debug(m)), ...);
      },
      members);
  if constexpr (sizeof...(T) == 1) out += ",";
  out += ")";
  return out;
}

}  // namespace tarvensim_broadphase::broad_phase
