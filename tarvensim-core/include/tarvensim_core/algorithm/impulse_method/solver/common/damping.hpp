#pragma once

// Folding implicit damping into the inertia blocks.
//
// An implicit damping force F = −D·v_new taken at the end of the step turns
//   H·(v_new − v) = dt·(… − D·v_new)
// into (H + dt·D)·v_new = H·v + dt·(…): the step's inertia becomes H + dt·D.
// In the acceleration form, a = (v_new − v)/dt, the same force moves to the
// right-hand side as −D·v and the matrix again gains dt·D:
//   (H + dt·D)·a = r − D·v.

#include <cstdint>
#include <span>

#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping_view.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// A diagonal entry h of the inertia with its DOF's joint damping d relative to it:
/// h + dt·(d·h).
inline float joint_damped_diagonal(float h, float d, float dt) { return h + dt * (d * h); }

/// Joint damping relative to the inertia: for every diagonal element of every
/// block, with k its DOF, H_jj ← H_jj + dt·(d_k·H_jj) (`joint_damped_diagonal`).
void apply_joint_damping(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                         std::span<const float> d, float dt);

/// Acceleration form: g = d_k·H_jj; r_k ← r_k − g·w_k; H_jj ← H_jj + dt·g.
void apply_joint_damping_with_acceleration_rhs(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                               std::span<const float> d, std::span<const float> w,
                                               std::span<float> r, float dt);

/// Adds dt·c·JᵀJ of every damping force (c ≠ 0; −0.0 counts as 0) to its block.
/// A force coupling several DOFs first merges them onto one ancestor chain of
/// the block's elimination tree, so the block still factorises without fill.
void apply_generalized_damping(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                               std::span<std::uint64_t> parents, const DampingView& damping, float dt);

/// Acceleration form: as `apply_generalized_damping`, and r[s + j_k] −= u·(c·w_k)
/// with s the block's first DOF and u = J·w.
void apply_generalized_damping_with_acceleration_rhs(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                                     std::span<std::uint64_t> parents,
                                                     const DampingView& damping, std::span<const float> w,
                                                     std::span<float> r, float dt);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
