#pragma once

#include <cstdint>
#include <span>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::factorization::detail {

/// Faults "Matrix index out of bounds." unless every parent is NO_PARENT or an index below
/// n. Every entry point checks its (borrowed) parents once, so that the walks along the
/// tree need no check of their own.
inline void check_parents(std::span<const std::uint64_t> parents, std::uint64_t n) {
  for (const std::uint64_t p : parents) {
    // NO_PARENT is the largest value, so a parent inside the tree passes with one comparison.
    if (p >= n && p != elimination_tree::NO_PARENT) [[unlikely]] {
      tarven_utils::fault("Matrix index out of bounds.");
    }
  }
}

/// f(j) for every ancestor j of `node`, nearest first, in a tree that passed check_parents.
template <class F>
void for_each_ancestor(std::span<const std::uint64_t> parents, std::uint64_t node, F&& f) {
  for (std::uint64_t j = parents[node]; j != elimination_tree::NO_PARENT; j = parents[j]) f(j);
}

}  // namespace algebra_sparse::factorization::detail
