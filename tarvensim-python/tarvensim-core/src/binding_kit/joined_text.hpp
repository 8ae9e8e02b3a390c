#pragma once

// String literals joined at compile time, for docstrings that share paragraphs: the
// result is a constant array whose data() a constexpr record or a binding can hold.

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarvensim_python::binding_kit {

/// The literals `parts` one after another, with one terminating NUL.
template <std::size_t... N>
consteval std::array<char, (N + ...) - sizeof...(N) + 1> joined_text(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> out{};
  auto at = out.begin();
  ((at = std::copy_n(parts, N - 1, at)), ...);
  return out;
}

}  // namespace tarvensim_python::binding_kit
