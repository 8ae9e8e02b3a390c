#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::diagonal::DiagonalBlockMatrixViewMut;

/// One damping force about to be folded into its block: the block, where its
/// rows start, and the force's sparse row J over the block's local DOFs.
struct DampedBlock {
  algebra_sparse::DMatrixViewMut<float> block;
  std::uint64_t first_dof;
  algebra_sparse::csv::CsVecView<float> jacobian;
};

/// Calls apply(damped, c) for each force i of coefficient c = c_i ≠ 0, in force order.
/// A force's block is looked up (and checked) once for the run of forces after it on
/// the same block (the forces of one articulation come one after another); a force of
/// c = 0 is skipped before its block is read.
template <class Apply>
void for_each_damped(const DiagonalBlockMatrixViewMut<float>& H, const DampingView& damping, Apply&& apply) {
  const std::uint64_t n = damping.num_forces();
  std::uint64_t i = 0;
  while (i < n) {
    if (damping.coefficients[i] == 0.0f) {
      ++i;
      continue;
    }
    const std::uint64_t t = damping.articulation_indices[i];
    const algebra_sparse::DMatrixViewMut<float> block = H.view_block_mut(t);
    const std::uint64_t first_dof = H.block_row_offsets[t];
    for (; i < n && damping.articulation_indices[i] == t; ++i) {
      const float c = damping.coefficients[i];
      if (c == 0.0f) continue;
      DampedBlock damped{block, first_dof, damping.jacobians.get(i)};
      for (std::uint64_t j : damped.jacobian.indices) {
        check_len_at_least(static_cast<std::uint64_t>(damped.block.rows()), j + 1);
      }
      apply(damped, c);
    }
  }
}

/// Puts the DOFs a force couples on one ancestor chain of the block's tree.
void merge_coupled_dofs(const DampedBlock& damped, std::span<std::uint64_t> parents) {
  if (damped.jacobian.nnz() < 2) return;
  const auto size = static_cast<std::uint64_t>(damped.block.rows());
  check_len_at_least(parents.size(), damped.first_dof + size);
  algebra_sparse::factorization::elimination_tree::merge_clique(parents.subspan(damped.first_dof, size),
                                                                damped.jacobian.indices);
}

/// block += dt·c·JᵀJ over the row's entries (j_k, w_k):
///   H[j_k][j_k] += w_k·((dt·c)·w_k),  H[j_k][j_l] = H[j_l][j_k] += ((dt·c)·w_k)·w_l  (l > k).
[[gnu::always_inline]] inline void add_rank_one(DampedBlock& damped, float dt_c) {
  const auto& idx = damped.jacobian.indices;
  const auto& w = damped.jacobian.values;
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const auto jk = static_cast<Eigen::Index>(idx[k]);
    damped.block(jk, jk) += w[k] * (dt_c * w[k]);
    for (std::size_t l = k + 1; l < idx.size(); ++l) {
      const auto jl = static_cast<Eigen::Index>(idx[l]);
      const float coupling = (dt_c * w[k]) * w[l];
      damped.block(jk, jl) += coupling;
      damped.block(jl, jk) += coupling;
    }
  }
}

float& at(std::span<float> values, std::uint64_t k) {
  check_len_at_least(values.size(), k + 1);
  return values[k];
}

float at(std::span<const float> values, std::uint64_t k) {
  check_len_at_least(values.size(), k + 1);
  return values[k];
}

}  // namespace

void apply_joint_damping(DiagonalBlockMatrixViewMut<float>& H, std::span<const float> d, float dt) {
  H.for_each_block_mut([&](std::uint64_t first, std::uint64_t, algebra_sparse::DMatrixViewMut<float> block) {
    for (Eigen::Index j = 0; j < block.rows(); ++j) {
      block(j, j) = joint_damped_diagonal(block(j, j), at(d, first + static_cast<std::uint64_t>(j)), dt);
    }
  });
}

void apply_joint_damping_with_acceleration_rhs(DiagonalBlockMatrixViewMut<float>& H, std::span<const float> d,
                                               std::span<const float> w, std::span<float> r, float dt) {
  H.for_each_block_mut([&](std::uint64_t first, std::uint64_t, algebra_sparse::DMatrixViewMut<float> block) {
    for (Eigen::Index j = 0; j < block.rows(); ++j) {
      const std::uint64_t k = first + static_cast<std::uint64_t>(j);
      const float g = at(d, k) * block(j, j);
      at(r, k) = at(r, k) - g * at(w, k);
      block(j, j) = block(j, j) + dt * g;
    }
  });
}

void apply_generalized_damping(DiagonalBlockMatrixViewMut<float>& H, std::span<std::uint64_t> parents,
                               const DampingView& damping, float dt) {
  for_each_damped(H, damping, [&](DampedBlock& damped, float c) {
    merge_coupled_dofs(damped, parents);
    add_rank_one(damped, dt * c);
  });
}

void apply_generalized_damping_with_acceleration_rhs(DiagonalBlockMatrixViewMut<float>& H,
                                                     std::span<std::uint64_t> parents, const DampingView& damping,
                                                     std::span<const float> w, std::span<float> r, float dt) {
  for_each_damped(H, damping, [&](DampedBlock& damped, float c) {
    const auto& idx = damped.jacobian.indices;
    const auto& values = damped.jacobian.values;
    // u = J·w over the block's slice of w.
    float u = 0.0f;
    for (std::size_t k = 0; k < idx.size(); ++k) u += values[k] * at(w, damped.first_dof + idx[k]);
    merge_coupled_dofs(damped, parents);
    for (std::size_t k = 0; k < idx.size(); ++k) {
      float& rk = at(r, damped.first_dof + idx[k]);
      rk = rk - u * (c * values[k]);
    }
    add_rank_one(damped, dt * c);
  });
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
