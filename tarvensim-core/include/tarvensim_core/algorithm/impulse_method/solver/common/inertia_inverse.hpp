#pragma once

// Inverting and solving with the block-diagonal inertia, block by block through
// the tree-sparse LᵀL factorisation of each block. A block that is singular or not
// positive definite at a pivot (dependent joint axes, a DOF that moves no mass) is
// regularised there: the pivot is raised to its floor
// (`algebra_sparse::factorization::minimum_pivot`), as if H(k, k) held that much more,
// and the DOF is reported so that the step can warn about the model. A block whose
// pivot falls clearly below zero, or keeps too little of its diagonal for single
// precision, is not singular but too long a chain: it is factorised again in double
// precision, its diagonal shifted just enough to cover the rounding of the stored H
// (`ShiftedDoubleLtl`), and `raises` then holds what that added on every row.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/gathered_block_inverse.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The first DOF (island order) whose pivot was raised to its floor, if any.
using SingularDof = std::optional<std::uint64_t>;

/// Replaces every block of H by its inverse, and returns the first DOF whose pivot was
/// raised. When `raises` is not empty (one entry per DOF of H) it receives, at each
/// raised DOF, what the raise added to that DOF's diagonal entry; its other entries are
/// left alone. When `shifted_blocks` is given it receives the first DOF of each block
/// inverted through `ShiftedDoubleLtl`. With `skip_long_blocks` the blocks of at least
/// `kLongBlockRows` rows are left to the caller (who holds them in double precision).
SingularDof invert_diag_inertia_matrix(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                       std::span<const std::uint64_t> parents,
                                       tarven_utils::mem::object::ObjectPoolsCell& pools,
                                       std::span<float> raises = {},
                                       std::vector<std::uint64_t>* shifted_blocks = nullptr,
                                       bool skip_long_blocks = false);

/// `invert_diag_inertia_matrix` without `raises`, where a block of `gathered` (in block order)
/// whose rows form one chain and whose source is the block, bit for bit, takes its inverse:
/// what its inversion here would give.
SingularDof invert_diag_inertia_matrix_taking(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                              std::span<const std::uint64_t> parents,
                                              tarven_utils::mem::object::ObjectPoolsCell& pools,
                                              std::span<const GatheredBlockInverse> gathered,
                                              std::vector<std::uint64_t>* shifted_blocks, bool skip_long_blocks);

/// Replaces one square block by its inverse; `block_parents` is the block's
/// elimination tree. Returns the first of its rows whose pivot was raised; `raises`
/// as above for the block's rows; `*shifted_block` (when given) is set when the block
/// was inverted through `ShiftedDoubleLtl`.
std::optional<std::uint64_t> invert_inertia_matrix2(algebra_sparse::DMatrixViewMut<float> block,
                                                    tarven_utils::mem::object::ObjectPoolsCell& pools,
                                                    std::span<const std::uint64_t> block_parents,
                                                    std::span<float> raises = {}, bool* shifted_block = nullptr);

/// x ← H⁻¹·x block by block, H unchanged; x needs at least n entries. Returns the
/// first DOF whose pivot was raised. With `skip_long_blocks` the blocks of at least
/// `kLongBlockRows` rows are left to the caller (who holds them in double precision).
SingularDof solve_diag_inertia_matrix(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                      std::span<const std::uint64_t> parents, std::span<float> x,
                                      tarven_utils::mem::object::ObjectPoolsCell& pools,
                                      bool skip_long_blocks = false);

/// H(k, k) += raises[k] for every DOF k of H: a copy of H made before the inversion
/// becomes the matrix that was inverted. `raises` needs at least n entries.
void add_pivot_raises(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                      std::span<const float> raises);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
