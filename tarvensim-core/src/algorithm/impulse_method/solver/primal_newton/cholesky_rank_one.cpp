#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/cholesky_rank_one.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

bool change_cholesky_by_rank_one(algebra_sparse::DMatrix<float>& L, const algebra_sparse::csv::CsVecView<float>& row,
                                 float w, bool add, std::span<float> scratch) {
  const std::uint64_t n = static_cast<std::uint64_t>(L.rows());
  check_same_len(n, scratch.size());
  if (row.nnz() == 0) return true;
  std::fill(scratch.begin(), scratch.end(), 0.0f);
  const float root_w = std::sqrt(w);
  for (std::uint64_t a = 0; a < row.nnz(); ++a) tarven_utils::at_checked(scratch, row.indices[a]) = root_w * row.values[a];
  const float sign = add ? 1.0f : -1.0f;
  float margin = 1.0f;
  float* const l = L.data();
  float* const x = scratch.data();
  for (std::uint64_t k = row.indices[0]; k < n; ++k) {
    float* const column = l + k * n;
    const float pivot = column[k];
    const float square = pivot * pivot + sign * (x[k] * x[k]);
    margin *= square / (pivot * pivot);
    if (!(square > 0.0f) || !std::isfinite(square) || !(margin >= kLeastDowndateMargin)) return false;
    const float r = std::sqrt(square);
    const float c = r / pivot;
    const float s = x[k] / pivot;
    column[k] = r;
    const float signed_s = sign * s;
    for (std::uint64_t i = k + 1; i < n; ++i) {
      const float updated = (column[i] + signed_s * x[i]) / c;
      column[i] = updated;
      x[i] = c * x[i] - s * updated;
    }
  }
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
