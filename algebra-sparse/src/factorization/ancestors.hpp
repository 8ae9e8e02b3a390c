#pragma once

#include <cstdint>
#include <span>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::factorization::detail {

/// The parent of `node` in a tree of n rows: NO_PARENT for a root, else an index below n
/// ("Matrix index out of bounds." otherwise).
inline std::uint64_t parent_of(std::span<const std::uint64_t> parents, std::uint64_t node, std::uint64_t n) {
  const std::uint64_t p = parents[node];
  // NO_PARENT is the largest value, so a parent inside the tree passes with one comparison.
  if (p >= n && p != elimination_tree::NO_PARENT) [[unlikely]] {
    tarven_utils::fault("Matrix index out of bounds.");
  }
  return p;
}

/// f(j) for every ancestor j of `node`, nearest first.
template <class F>
void for_each_ancestor(std::span<const std::uint64_t> parents, std::uint64_t node, std::uint64_t n, F&& f) {
  for (std::uint64_t j = parent_of(parents, node, n); j != elimination_tree::NO_PARENT; j = parent_of(parents, j, n)) {
    f(j);
  }
}

}  // namespace algebra_sparse::factorization::detail
