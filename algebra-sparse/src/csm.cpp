#include "algebra_sparse/csm.hpp"

#include "slice_check.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::csm {

template <class T>
csv::CsVecView<T> CsrMatrixView<T>::row(std::uint64_t i) const {
  detail::checked_index(i, nrows());
  const std::uint64_t start = row_offsets[i];
  const std::uint64_t end = row_offsets[i + 1];
  detail::check_range(start, end, col_indices.size());
  detail::check_range(start, end, values.size());
  return {col_indices.subspan(start, end - start), values.subspan(start, end - start), ncols};
}

template <class T>
void CsrMatrixView<T>::to_dense_into(DMatrixViewMut<T> out) const {
  const std::uint64_t r = nrows();
  detail::check_eq(static_cast<std::uint64_t>(out.rows()), r);
  detail::check_eq(static_cast<std::uint64_t>(out.cols()), ncols);
  out.setZero();
  for (std::uint64_t i = 0; i < r; ++i) {
    const csv::CsVecView<T> entries = row(i);
    for (std::size_t k = 0; k < entries.indices.size(); ++k) {
      if (entries.indices[k] >= ncols) tarven_utils::fault("Matrix index out of bounds.");
      out(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(entries.indices[k])) = entries.values[k];
    }
  }
}

template <class T>
DMatrix<T> CsrMatrixView<T>::to_dense() const {
  DMatrix<T> dense(static_cast<Eigen::Index>(nrows()), static_cast<Eigen::Index>(ncols));
  to_dense_into(view_mut(dense));
  return dense;
}

template struct CsrMatrixView<float>;

}  // namespace algebra_sparse::csm
