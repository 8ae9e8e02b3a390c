#pragma once

#include <algorithm>
#include <vector>

namespace algebra_sparse::detail {

/// Makes sure one more push_back cannot allocate, growing geometrically (a plain
/// reserve(size + 1) would reallocate on every call).
template <class V>
void reserve_slot(std::vector<V>& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(8, 2 * v.capacity()));
}

}  // namespace algebra_sparse::detail
