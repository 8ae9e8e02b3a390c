#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

#include <algorithm>
#include <vector>

#include "algebra_sparse/factorization/ltl.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;
using algebra_sparse::factorization::ltl::FlooredLtl;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;

/// Copies `block` into `scratch` (d² values, then the d pivot floors) and factorises it
/// there as Lᵀ·L, each pivot raised to at least `minimum_pivot` of its row (the floor of
/// a singular block). Neither the factorisation, its solve nor the inverse reads an entry
/// off the elimination tree (the inverse writes them before it reads them), so the block
/// is copied whole rather than along the tree, over a scratch taken as its last user left
/// it: in one copy when its columns lie back to back (a block of a block-diagonal store),
/// else a column at a time. A shape the factorisation refuses faults.
FlooredLtl<float> factorize(DMatrixView<float> block, std::vector<float>& scratch,
                            std::span<const std::uint64_t> block_parents, std::span<float> raises) {
  const Eigen::Index d = block.rows();
  DMatrixViewMut<float> factor(scratch.data(), d, d, Eigen::OuterStride<>(d));
  const std::span<float> floors(scratch.data() + d * d, static_cast<std::size_t>(d));
  algebra_sparse::factorization::minimum_pivots(block, floors);
  if (block.outerStride() == d) {
    std::copy_n(block.data(), d * d, factor.data());
  } else {
    for (Eigen::Index c = 0; c < d; ++c) std::copy_n(block.col(c).data(), d, factor.col(c).data());
  }
  auto factorization =
      algebra_sparse::factorization::ltl::ltl_with_pivot_floor<float>(factor, block_parents, floors, raises);
  if (!factorization) tarven_utils::fault("LTL factorization failed: " + factorization.error().message());
  return *factorization;
}

std::span<const std::uint64_t> block_parents(std::span<const std::uint64_t> parents, std::uint64_t first,
                                             std::uint64_t end) {
  check_len_at_least(parents.size(), end);
  return parents.subspan(first, end - first);
}

/// The block's rows of `raises`, or none when it is empty.
std::span<float> block_raises(std::span<float> raises, std::uint64_t first, std::uint64_t end) {
  if (raises.empty()) return {};
  check_len_at_least(raises.size(), end);
  return raises.subspan(first, end - first);
}

/// Keeps the first raised DOF found: `raised`, a row of the block starting at `block_first`.
void note(SingularDof& first, std::uint64_t block_first, const std::optional<std::uint64_t>& raised) {
  if (!first && raised) first = block_first + *raised;
}

}  // namespace

std::optional<std::uint64_t> invert_inertia_matrix2(DMatrixViewMut<float> block, ObjectPoolsCell& pools,
                                                    std::span<const std::uint64_t> block_parents,
                                                    std::span<float> raises) {
  const auto d = static_cast<std::size_t>(block.rows());
  auto scratch = ObjectPools::take_storage<std::vector<float>>(pools, d * d + d);
  const DMatrixView<float> source(block.data(), block.rows(), block.cols(), Eigen::OuterStride<>(block.outerStride()));
  FlooredLtl<float> floored = factorize(source, *scratch, block_parents, raises);
  std::move(floored.factorization).inverse_to(block);
  return floored.first_raised;
}

SingularDof invert_diag_inertia_matrix(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                       std::span<const std::uint64_t> parents, ObjectPoolsCell& pools,
                                       std::span<float> raises) {
  SingularDof first;
  H.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end, DMatrixViewMut<float> block) {
    note(first, begin,
         invert_inertia_matrix2(block, pools, block_parents(parents, begin, end), block_raises(raises, begin, end)));
  });
  return first;
}

SingularDof solve_diag_inertia_matrix(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                      std::span<const std::uint64_t> parents, std::span<float> x,
                                      ObjectPoolsCell& pools) {
  check_len_at_least(x.size(), H.nrows());
  SingularDof first;
  H.as_view().for_each_block([&](std::uint64_t begin, std::uint64_t end, DMatrixView<float> block) {
    const auto d = end - begin;
    auto scratch = ObjectPools::take_storage<std::vector<float>>(pools, d * d + d);
    const FlooredLtl<float> floored = factorize(block, *scratch, block_parents(parents, begin, end), {});
    floored.factorization.solve_in_place(x.subspan(begin, d));
    note(first, begin, floored.first_raised);
  });
  return first;
}

void add_pivot_raises(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                      std::span<const float> raises) {
  check_len_at_least(raises.size(), H.nrows());
  H.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end, DMatrixViewMut<float> block) {
    for (std::uint64_t k = begin; k < end; ++k) {
      const auto i = static_cast<Eigen::Index>(k - begin);
      block(i, i) += raises[k];
    }
  });
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
