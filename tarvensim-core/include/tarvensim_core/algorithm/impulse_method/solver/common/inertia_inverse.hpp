#pragma once

// Inverting and solving with the block-diagonal inertia, block by block through
// the tree-sparse LᵀL factorisation of each block.

#include <cstdint>
#include <span>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Replaces every block of H by its inverse and returns H. A block that is not
/// symmetric positive definite faults with "LTL factorization failed: " and the
/// factorisation's error.
algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& invert_diag_inertia_matrix(
    algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H, std::span<const std::uint64_t> parents,
    tarven_utils::mem::object::ObjectPoolsCell& pools);

/// Replaces one square block by its inverse; `block_parents` is the block's
/// elimination tree.
void invert_inertia_matrix2(algebra_sparse::DMatrixViewMut<float> block,
                            tarven_utils::mem::object::ObjectPoolsCell& pools,
                            std::span<const std::uint64_t> block_parents);

/// x ← H⁻¹·x block by block, H unchanged; x needs at least n entries.
void solve_diag_inertia_matrix(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                               std::span<const std::uint64_t> parents, std::span<float> x,
                               tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
