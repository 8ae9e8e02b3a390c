#pragma once

#include <vector>

#include <Eigen/Core>

namespace tarvensim_core::pipeline::inertia_force {

/// x = (1 + h·(D̃ − Z·Λ·Zᵀ))⁻¹·b, the implicit velocity products' system in the tree factor's
/// basis (`damped_implicit_products`): D̃ square, Z with D̃'s rows and Λ's entries as columns.
/// Each entry of the system is h·(D̃_rc − Σ_k Z_rk·(λ_k·Z_ck)), the sum in k's order, plus 1 on
/// the diagonal; it is solved by LU with partial pivoting (the first largest |entry| of a
/// column, rows swapped whole, L's column the pivot's quotients, the trailing columns updated
/// column by column), then L·y = P·b and U·x = y, each entry's sum in column order. Each
/// entry's arithmetic is the same in every lane width and processor. A singular system gives
/// entries that are not finite. Solves in place of `b`; the weights λ·Zᵀ and the system are
/// formed in `workspace` (Z's columns consecutive).
void solve_implicit_products_system(const Eigen::MatrixXd& reduced, const Eigen::Ref<const Eigen::MatrixXd>& z,
                                    const Eigen::Ref<const Eigen::VectorXd>& lambda, double h, Eigen::VectorXd& b,
                                    std::vector<double>& workspace);

}  // namespace tarvensim_core::pipeline::inertia_force
