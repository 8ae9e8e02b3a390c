#pragma once

#include <vector>

#include <Eigen/Core>

namespace tarvensim_core::pipeline::inertia_force {

/// T = Qᵀ·C·Q for a symmetric C, Q = H_0·H_1⋯H_{n−2} by Householder reflectors
/// H_i = 1 − τ_i·v_i·v_iᵀ: v_i is zero above row i + 1, 1 there, and below it the entries of
/// `packed`'s column i from row i + 2 (the layout of LAPACK's dsytrd, lower). `packed` has
/// n + `kTridiagonalPadding` rows, so that a packet of rows never leaves its column. One
/// object is reduced into from call to call: its arrays keep their storage.
struct TridiagonalReduction {
  Eigen::MatrixXd packed;
  Eigen::VectorXd coefficients;  ///< τ_i, n − 1 of them (the last one 0)
  Eigen::VectorXd diagonal;
  Eigen::VectorXd off_diagonal;
  /// The reduction's and Q's working rows.
  std::vector<double> workspace;
};

/// Rows past the matrix's in a working column: the widest packet's eight doubles.
inline constexpr Eigen::Index kTridiagonalPadding = 8;

/// The tridiagonal form of C = `symmetric`/`scale` (each entry divided, exactly as a matrix so
/// divided would hold; its entries finite; both triangles read) into `r`. Column i's
/// reflector takes x = C(i+1:, i) to β·e_1: β = −sign(x_0)·‖x‖, v = (x − β·e_1)/(x_0 − β),
/// τ = (β − x_0)/β (none, τ = 0, where x's tail squares to at most the least normal double),
/// and the trailing block A = C(i+1:, i+1:) becomes H·A·H by
///   p = τ·A·v,   w = p − (τ/2)·(pᵀ·v)·v,   A ← A − v·wᵀ − w·vᵀ
/// over both its triangles, which stay equal bit for bit. Each entry's arithmetic is the same
/// in every lane width and processor (no fused multiply-add, every sum in column order).
void reduce_to_tridiagonal(const Eigen::MatrixXd& symmetric, double scale, TridiagonalReduction& r);

/// Q·Y for the reduction's Q (H_{n−2} first): each column's w = v_iᵀ·y summed in row order,
/// then y −= (τ_i·w)·v_i, in place (Y's columns consecutive). Columns go side by side in
/// packets, each with the bits it has alone.
void apply_reduction_q(TridiagonalReduction& reduction, Eigen::Ref<Eigen::MatrixXd> y);

}  // namespace tarvensim_core::pipeline::inertia_force
