#include "algebra_sparse/csr_matrix_set.hpp"

#include "reserve_slot.hpp"
#include "slice_check.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::csr_matrix_set {

template <class T>
csm::CsrMatrixView<T> CsrMatrixSetView<T>::view(std::uint64_t k) const {
  detail::checked_index(k, ranges.size());
  detail::checked_index(k, col_counts.size());
  const CsrRange& range = ranges[k];
  detail::check_span(range.row_offset_start, range.row_offset_count, row_offsets.size());
  detail::check_span(range.entry_start, range.entry_count, col_indices.size());
  detail::check_span(range.entry_start, range.entry_count, values.size());
  return {row_offsets.subspan(range.row_offset_start, range.row_offset_count),
          col_indices.subspan(range.entry_start, range.entry_count),
          values.subspan(range.entry_start, range.entry_count), col_counts[k]};
}

template <class T>
std::pair<CsrMatrixSetView<T>, CsrMatrixSetView<T>> CsrMatrixSetView<T>::split_at(std::uint64_t mid) const {
  if (mid > len() || mid > col_counts.size()) tarven_utils::fault("mid > len");
  return {{col_indices, values, row_offsets, col_counts.first(mid), ranges.first(mid)},
          {col_indices, values, row_offsets, col_counts.subspan(mid), ranges.subspan(mid)}};
}

template <class T>
CsrMatrixBuilder<T>::CsrMatrixBuilder(CsrMatrixSet<T>& set, std::uint64_t ncols, T zero_threshold)
    : set_(set), entry_start_(set.values.size()), row_offset_start_(set.row_offsets.size()), ncols_(ncols),
      zero_threshold_(zero_threshold) {
  set_.row_offsets.push_back(0);
  // Closing must not throw: make room for the two records it appends.
  detail::reserve_slot(set_.col_counts);
  detail::reserve_slot(set_.ranges);
}

template <class T>
CsrMatrixBuilder<T>::~CsrMatrixBuilder() {
  set_.col_counts.push_back(ncols_);
  set_.ranges.push_back(CsrRange{entry_start_, set_.values.size() - entry_start_, row_offset_start_,
                                 set_.row_offsets.size() - row_offset_start_});
}

template struct CsrMatrixSetView<float>;
template class CsrMatrixBuilder<float>;

}  // namespace algebra_sparse::csr_matrix_set
