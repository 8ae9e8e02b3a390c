#pragma once

// The elimination tree of a symmetric matrix with tree sparsity: parent[i] is the parent of
// row (degree of freedom) i, NO_PARENT for a root, and parent[i] < i, so ancestors come first.
// Lower-triangle entry (i, j), i > j, can be non-zero only when j is an ancestor of i.

#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

#include "algebra_sparse/dense.hpp"

namespace algebra_sparse::factorization::elimination_tree {

/// The parent of a root.
inline constexpr std::uint64_t NO_PARENT = std::numeric_limits<std::uint64_t>::max();

/// The parent array of one block, borrowed.
struct EliminationTreeView {
  std::span<const std::uint64_t> parents;

  std::uint64_t size() const { return parents.size(); }

  /// Copies the structurally non-zero part of a symmetric matrix: its diagonal and, for every
  /// row i and ancestor j of i, entry (i, j). Unless `destination_cleared`, all n² entries of
  /// the destination are zeroed first; otherwise entries off the tree keep their values.
  /// Both views must be n × n, n = size(): "Source matrix must have {} rows", "Source matrix
  /// must have {} columns", "Destination matrix must have {} rows", "Destination matrix must
  /// have {} columns"; an ancestor ≥ n faults "Matrix index out of bounds.".
  template <class T>
  void copy_matrix(std::type_identity_t<DMatrixView<T>> source, std::type_identity_t<DMatrixViewMut<T>> destination,
                   bool destination_cleared) const;
};

/// Links the degrees of freedom that one new term couples onto a single ancestor chain.
///
/// For each consecutive pair (a, b) of the strictly ascending `indices`, b's chain is walked
/// upwards until it reaches a: a parent below a (or a root) is re-parented to a, and the
/// chain it left is hung below, so every earlier ancestor relation still holds and
/// parent[i] < i is kept. Afterwards each index is an ancestor of the next.
void merge_clique(std::span<std::uint64_t> parents, std::span<const std::uint64_t> indices);

extern template void EliminationTreeView::copy_matrix<float>(DMatrixView<float>, DMatrixViewMut<float>, bool) const;

}  // namespace algebra_sparse::factorization::elimination_tree
