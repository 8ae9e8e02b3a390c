#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

#include <algorithm>
#include <vector>

#include "algebra_sparse/factorization/ltl.hpp"
#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;
using algebra_sparse::factorization::ltl::LtlFactorization;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;

/// Copies `block` into `scratch` (d² values) and factorises it there as Lᵀ·L. Neither
/// the factorisation, its solve nor the inverse reads an entry off the elimination tree
/// (the inverse writes them before it reads them), so the block is copied whole rather
/// than along the tree, over a scratch taken as its last user left it: in one copy when
/// its columns lie back to back (a block of a block-diagonal store), else a column at a
/// time. A block that is not positive definite faults.
LtlFactorization<float> factorize(DMatrixView<float> block, std::vector<float>& scratch,
                                  std::span<const std::uint64_t> block_parents) {
  const Eigen::Index d = block.rows();
  DMatrixViewMut<float> factor(scratch.data(), d, d, Eigen::OuterStride<>(d));
  if (block.outerStride() == d) {
    std::copy_n(block.data(), d * d, factor.data());
  } else {
    for (Eigen::Index c = 0; c < d; ++c) std::copy_n(block.col(c).data(), d, factor.col(c).data());
  }
  auto factorization = algebra_sparse::factorization::ltl::ltl<float>(factor, block_parents);
  if (!factorization) tarven_utils::fault("LTL factorization failed: " + factorization.error().message());
  return *factorization;
}

std::span<const std::uint64_t> block_parents(std::span<const std::uint64_t> parents, std::uint64_t first,
                                             std::uint64_t end) {
  check_len_at_least(parents.size(), end);
  return parents.subspan(first, end - first);
}

}  // namespace

void invert_inertia_matrix2(DMatrixViewMut<float> block, ObjectPoolsCell& pools,
                            std::span<const std::uint64_t> block_parents) {
  const auto d = static_cast<std::size_t>(block.rows());
  auto scratch = ObjectPools::take_storage<std::vector<float>>(pools, d * d);
  const DMatrixView<float> source(block.data(), block.rows(), block.cols(), Eigen::OuterStride<>(block.outerStride()));
  factorize(source, *scratch, block_parents).inverse_to(block);
}

algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& invert_diag_inertia_matrix(
    algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H, std::span<const std::uint64_t> parents,
    ObjectPoolsCell& pools) {
  H.for_each_block_mut([&](std::uint64_t first, std::uint64_t end, DMatrixViewMut<float> block) {
    invert_inertia_matrix2(block, pools, block_parents(parents, first, end));
  });
  return H;
}

void solve_diag_inertia_matrix(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                               std::span<const std::uint64_t> parents, std::span<float> x, ObjectPoolsCell& pools) {
  check_len_at_least(x.size(), H.nrows());
  H.as_view().for_each_block([&](std::uint64_t first, std::uint64_t end, DMatrixView<float> block) {
    const auto d = end - first;
    auto scratch = ObjectPools::take_storage<std::vector<float>>(pools, d * d);
    factorize(block, *scratch, block_parents(parents, first, end)).solve_in_place(x.subspan(first, d));
  });
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
