#pragma once

// The smallest pivot a factorisation of a joint-space inertia accepts. A pivot of the LᵀL
// factorisation is what row k keeps of its diagonal once the rows below it are eliminated;
// at a row that depends on them (dependent joint axes, a DOF that moves no mass) it is zero
// up to rounding, or negative. The floor sits above that rounding and below the pivots of
// regular models, relative to the row's own scale.

#include <span>

#include "algebra_sparse/dense.hpp"

namespace algebra_sparse::factorization {

/// ε of the floor: a pivot below ε times its row's diagonal entry counts as singular. Far
/// above the rounding left at a dependent row (a few units of 2⁻²⁴ of the diagonal),
/// far below what a DOF of a regular model keeps.
inline constexpr float kRelativePivotFloor = 1e-6f;

/// floor = max(ε·h, m) for a row whose diagonal entry h is positive, else max(ε·s, m) with s
/// the largest diagonal entry of the matrix (a row without inertia of its own takes the
/// matrix's scale); m is the smallest normal float, the floor of an all-zero matrix.
float minimum_pivot(float h, float s);

/// floors[k] = minimum_pivot(H(k, k), s) for every row of the square H, s its largest
/// diagonal entry (NaN entries ignored); `floors` has one entry per row.
void minimum_pivots(DMatrixView<float> h, std::span<float> floors);

}  // namespace algebra_sparse::factorization
