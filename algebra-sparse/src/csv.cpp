#include "algebra_sparse/csv.hpp"

#include <cmath>

#include "reserve_slot.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::csv {

template <class T>
T CsVecView<T>::dot(std::span<const T> x) const {
  T sum = T(0);
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] >= x.size()) tarven_utils::fault("Matrix index out of bounds.");
    sum += values[k] * x[indices[k]];
  }
  return sum;
}

template <class T>
CsVecBuilder<T>::CsVecBuilder(std::vector<std::uint64_t>& col_indices, std::vector<std::uint64_t>& row_offsets,
                              std::vector<T>& values, std::uint64_t base, T zero_threshold)
    : col_indices_(col_indices), row_offsets_(row_offsets), values_(values), base_(base),
      zero_threshold_(zero_threshold) {
  // The row end is appended by the destructor, which must not throw: make room now.
  detail::reserve_slot(row_offsets_);
}

template <class T>
CsVecBuilder<T>::~CsVecBuilder() {
  if (entry_count_ != 0) row_offsets_.push_back(values_.size() - base_);
}

template <class T>
void CsVecBuilder<T>::zero_value_pushed() {
  tarven_utils::fault("Cannot push zero value to Sparse Vec");
}

template <class T>
void CsVecBuilder<T>::descending_index_pushed() {
  tarven_utils::fault("sparse element indices must be in ascending order");
}

template struct CsVecView<float>;
template class CsVecBuilder<float>;

}  // namespace algebra_sparse::csv
