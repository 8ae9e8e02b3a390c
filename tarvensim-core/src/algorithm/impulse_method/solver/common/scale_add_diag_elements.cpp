/*
 * Updates the diagonal of a matrix view in place from per-row values, either as a plain scale and
 * add or through `regularized_inverse_mass`, and leaves the other entries untouched. Row k of the
 * view takes entry k of each span.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/common/scale_add_diag_elements.hpp"

#include <cstddef>
#include <cstdint>

#include "algorithm/impulse_method/check.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/regularized_inverse_mass.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

void scale_add_diag_elements(algebra_sparse::DMatrixViewMut<float> A, std::span<const float> s,
                             std::span<const float> a) {
  for (Eigen::Index k = 0; k < A.rows(); ++k) {
    const auto i = static_cast<std::uint64_t>(k);
    check_len_at_least(s.size(), i + 1);
    check_len_at_least(a.size(), i + 1);
    // The scale applies to the old entry only, not to the added term: 4 with s = 0.5 and a = 1
    // becomes 3.
    A(k, k) = A(k, k) * s[i] + a[i];
  }
}

void regularize_diag_elements(algebra_sparse::DMatrixViewMut<float> A, std::span<const float> s,
                              std::span<const float> a, std::span<const float> f) {
  const auto rows = static_cast<std::uint64_t>(A.rows());
  if (s.size() >= rows && a.size() >= rows && f.size() >= rows) {
    // Every row's values present: the diagonal walked by its stride, without a check a row.
    float* diagonal = A.data();
    // One column on and one row down: with an outer stride of 10 the diagonal lies at offsets 0,
    // 11, 22.
    const auto step = static_cast<std::ptrdiff_t>(A.outerStride()) + 1;
    for (std::uint64_t i = 0; i < rows; ++i, diagonal += step)
      *diagonal = regularized_inverse_mass(*diagonal, s[i], a[i], f[i]);
    return;
  }
  // Reached only when a span is shorter than the rows; those before the first missing entry are
  // updated before its check.
  for (Eigen::Index k = 0; k < A.rows(); ++k) {
    const auto i = static_cast<std::uint64_t>(k);
    check_len_at_least(s.size(), i + 1);
    check_len_at_least(a.size(), i + 1);
    check_len_at_least(f.size(), i + 1);
    A(k, k) = regularized_inverse_mass(A(k, k), s[i], a[i], f[i]);
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
