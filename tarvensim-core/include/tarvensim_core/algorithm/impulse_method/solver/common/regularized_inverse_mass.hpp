#pragma once

#include <cmath>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The regularisation of a row with W = J·H⁻¹·Jᵀ, scale s, compliance a and floor f:
///   R = (s − 1)·max(|W|, f) + a.
/// Scaled from W alone, R vanishes with W: a row whose Jacobian barely moves the
/// bodies (a contact normal through every joint axis it could turn about) then asks
/// for an impulse of its target over W, and the bodies take a velocity of the order
/// of that target over |J|. Scaled from at least f, its impulse stays below
/// target/R and its velocity change vanishes with J. While |W| ≥ f this is
/// (s − 1)·|W| + a, bit for bit.
inline float row_regularization(float w, float scale, float add, float floor) {
  const float magnitude = std::fabs(w);
  return (scale - 1.0f) * (magnitude < floor ? floor : magnitude) + add;
}

/// W′ = W + R (`row_regularization`), the effective inverse mass of a Gauss–Seidel
/// update; while W ≥ f it is W·s + a, bit for bit.
inline float regularized_inverse_mass(float w, float scale, float add, float floor) {
  if (!(w < floor)) return w * scale + add;
  return w + row_regularization(w, scale, add, floor);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
