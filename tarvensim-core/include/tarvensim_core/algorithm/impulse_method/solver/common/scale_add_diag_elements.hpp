#pragma once

#include <span>

#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// A_kk ← A_kk·s_k + a_k for every diagonal element: the effective inverse mass
/// W′ = s·W + a of each row. s and a need one entry per row ("Matrix index out of
/// bounds.").
void scale_add_diag_elements(algebra_sparse::DMatrixViewMut<float> A, std::span<const float> s,
                             std::span<const float> a);

/// A_kk ← W′_k = `regularized_inverse_mass`(A_kk, s_k, a_k, f_k) for every diagonal
/// element: A_kk·s_k + a_k wherever A_kk ≥ f_k. s, a and f need one entry per row
/// ("Matrix index out of bounds.").
void regularize_diag_elements(algebra_sparse::DMatrixViewMut<float> A, std::span<const float> s,
                              std::span<const float> a, std::span<const float> f);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
