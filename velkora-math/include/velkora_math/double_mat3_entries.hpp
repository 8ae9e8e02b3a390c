#pragma once

// Entries of 3 × 3 double products one at a time, each summed as Eigen sums it in a Matrix3d
// product, for code that forms its products in registers and keeps Eigen's bits: Eigen's
// own forms each product into a temporary in two-double packets and reads it back in other
// pieces, each read waiting for the stores before it. A factor is anything with (i, j); its
// entries may be doubles or vectors of doubles (one matrix a lane), each lane summed alike.

#include <Eigen/Core>

namespace velkora_math::double_mat3_entries {

/// (a·b)(i, j) = Σₖ a(i, k)·b(k, j): rows 0 and 1 of a column as one packet, (x₀ + x₁) + x₂;
/// row 2 alone, x₀ + (x₁ + x₂).
template <class A, class B>
[[gnu::always_inline]] inline auto product(const A& a, const B& b, int i, int j) {
  const auto x0 = a(i, 0) * b(0, j);
  const auto x1 = a(i, 1) * b(1, j);
  const auto x2 = a(i, 2) * b(2, j);
  return i < 2 ? (x0 + x1) + x2 : x0 + (x1 + x2);
}

/// (aᵀ·b)(i, j) = Σₖ a(k, i)·b(k, j), (x₀ + x₁) + x₂ (a column of a against one of b).
template <class A, class B>
[[gnu::always_inline]] inline auto transposed_product(const A& a, const B& b, int i, int j) {
  return (a(0, i) * b(0, j) + a(1, i) * b(1, j)) + a(2, i) * b(2, j);
}

/// (s·(aᵀ·b))(i, j), which Eigen forms as (s·aᵀ)·b: Σₖ (s·a(k, i))·b(k, j), (x₀ + x₁) + x₂.
template <class S, class A, class B>
[[gnu::always_inline]] inline auto scaled_transposed_product(const S& s, const A& a, const B& b, int i, int j) {
  return ((s * a(0, i)) * b(0, j) + (s * a(1, i)) * b(1, j)) + (s * a(2, i)) * b(2, j);
}

/// a·b whole, its entries by product().
template <class A, class B>
[[gnu::always_inline]] inline Eigen::Matrix3d product(const A& a, const B& b) {
  Eigen::Matrix3d out;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) out(i, j) = product(a, b, i, j);
  }
  return out;
}

/// [v]× as a factor, its entries those of velkora_math::cross_matrix (the diagonal +0).
template <class T>
struct CrossMatrix {
  T x, y, z;

  [[gnu::always_inline]] T operator()(int i, int j) const {
    const T entries[3][3] = {{T{}, -z, y}, {z, T{}, -x}, {-y, x, T{}}};
    return entries[i][j];
  }
};

template <class T>
CrossMatrix(T, T, T) -> CrossMatrix<T>;

/// −m as a factor, each entry negated as Eigen's −m negates it.
struct Negated {
  const Eigen::Matrix3d& m;

  [[gnu::always_inline]] double operator()(int i, int j) const { return -m(i, j); }
};

}  // namespace velkora_math::double_mat3_entries
