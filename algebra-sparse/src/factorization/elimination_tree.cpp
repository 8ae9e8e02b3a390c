#include "algebra_sparse/factorization/elimination_tree.hpp"

#include <fmt/format.h>

#include "../slice_check.hpp"
#include "ancestors.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::factorization::elimination_tree {

namespace {

template <class M>
void check_shape(const M& m, std::uint64_t n, const char* which) {
  if (static_cast<std::uint64_t>(m.rows()) != n) tarven_utils::fault(fmt::format("{} matrix must have {} rows", which, n));
  if (static_cast<std::uint64_t>(m.cols()) != n) {
    tarven_utils::fault(fmt::format("{} matrix must have {} columns", which, n));
  }
}

}  // namespace

template <class T>
void EliminationTreeView::copy_matrix(std::type_identity_t<DMatrixView<T>> source,
                                      std::type_identity_t<DMatrixViewMut<T>> destination,
                                      bool destination_cleared) const {
  const std::uint64_t n = size();
  check_shape(source, n, "Source");
  check_shape(destination, n, "Destination");
  detail::check_parents(parents, n);
  if (!destination_cleared) destination.setZero();
  // Row i's entries through plain pointers: (i, j) lies j column strides after (i, 0).
  const auto from_stride = static_cast<std::uint64_t>(source.outerStride());
  const auto to_stride = static_cast<std::uint64_t>(destination.outerStride());
  for (std::uint64_t i = 0; i < n; ++i) {
    const T* const from = source.data() + i;
    T* const to = destination.data() + i;
    to[i * to_stride] = from[i * from_stride];
    detail::for_each_ancestor(parents, i, [&](std::uint64_t j) { to[j * to_stride] = from[j * from_stride]; });
  }
}

void merge_clique(std::span<std::uint64_t> parents, std::span<const std::uint64_t> indices) {
  for (std::size_t k = 0; k + 1 < indices.size(); ++k) {
    if (indices[k] == indices[k + 1]) continue;
    std::uint64_t c = indices[k + 1];
    std::uint64_t target = indices[k];
    while (true) {
      algebra_sparse::detail::checked_index(c, parents.size());
      const std::uint64_t p = parents[c];
      if (p == NO_PARENT) {
        parents[c] = target;
        break;
      }
      if (p == target) break;
      if (p < target) {
        // Hang c below target, then the old parent's chain below target's chain.
        parents[c] = target;
        c = target;
        target = p;
      } else {
        c = p;
      }
    }
  }
}

template void EliminationTreeView::copy_matrix<float>(DMatrixView<float>, DMatrixViewMut<float>, bool) const;

}  // namespace algebra_sparse::factorization::elimination_tree
