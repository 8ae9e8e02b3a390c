#pragma once

// Rank-one changes of a dense Cholesky factor: L·Lᵀ ± x·xᵀ in O(n²), for the Newton
// Hessian H = M + Σ D_k·J_kᵀ·J_k when a few rows enter or leave their quadratic zone,
// instead of a new O(n³) factorisation.

#include <span>

#include "algebra_sparse/csv.hpp"
#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// A downdate is refused once the factor it leaves would be this close to singular:
/// the product of its pivots' shrinkage r²/L(k, k)² (= 1 − ‖L⁻¹·x‖²) below it, where
/// float rounding of the removed row would be amplified by more than its inverse.
inline constexpr float kLeastDowndateMargin = 1e-3f;

/// L ← the factor of L·Lᵀ + σ·w·rowᵀ·row, σ = +1 (`add`) or −1, w > 0, L the lower
/// triangle of a column-major factor (its strict upper triangle untouched).
/// `scratch` holds n floats and is overwritten. False, with L partly changed, when a
/// downdate would leave a factor that is not positive definite or within
/// `kLeastDowndateMargin` of singular, or when a value is not finite.
///
/// The rotation of column k (Golub & Van Loan, "Matrix Computations", §6.5.4), x = √w·row:
///   r = √(L(k, k)² + σ·x_k²), c = r / L(k, k), s = x_k / L(k, k),
///   L(k, k) = r, L(i, k) ← (L(i, k) + σ·s·x_i) / c, x_i ← c·x_i − s·L(i, k) for i > k,
/// from the row's first column on (the columns before it are unchanged).
bool change_cholesky_by_rank_one(algebra_sparse::DMatrix<float>& L, const algebra_sparse::csv::CsVecView<float>& row,
                                 float w, bool add, std::span<float> scratch);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
