#include "algebra_sparse/csv_set.hpp"

#include <cmath>

#include <fmt/format.h>

#include "reserve_slot.hpp"
#include "slice_check.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::csv_set {

template <class T>
csv::CsVecView<T> CsVecSetView<T>::get(std::uint64_t k) const {
  detail::checked_index(k, ranges.size());
  detail::checked_index(k, dims.size());
  const CsVecRange& range = ranges[k];
  detail::check_span(range.index_start, range.count, indices.size());
  detail::check_span(range.value_start, range.count, values.size());
  return {indices.subspan(range.index_start, range.count), values.subspan(range.value_start, range.count), dims[k]};
}

template <class T>
std::pair<CsVecSetView<T>, CsVecSetView<T>> CsVecSetView<T>::split_at(std::uint64_t mid) const {
  if (mid > len() || mid > dims.size()) tarven_utils::fault("mid > len");
  return {{indices, values, dims.first(mid), ranges.first(mid)},
          {indices, values, dims.subspan(mid), ranges.subspan(mid)}};
}

template <class T>
CsVecSetBuilder<T>::CsVecSetBuilder(CsVecSet<T>& set, std::uint64_t dim, T zero_threshold)
    : set_(set), index_start_(set.indices.size()), value_start_(set.values.size()), dim_(dim),
      zero_threshold_(zero_threshold) {
  // Closing must not throw: make room for the two records it may append.
  detail::reserve_slot(set_.ranges);
  detail::reserve_slot(set_.dims);
}

template <class T>
CsVecSetBuilder<T>::~CsVecSetBuilder() {
  if (entry_count_ == 0) return;
  set_.ranges.push_back(CsVecRange{index_start_, value_start_, entry_count_});
  set_.dims.push_back(dim_);
}

template <class T>
void CsVecSetBuilder<T>::push(std::uint64_t index, T value) {
  if (!(std::abs(value) > zero_threshold_)) tarven_utils::fault("Cannot push zero value to sparse vector");
  if (entry_count_ > 0 && set_.indices.back() >= index) {
    tarven_utils::fault(
        fmt::format("Sparse vector indices must be in ascending order, got {} after {}", index, set_.indices.back()));
  }
  if (index >= dim_) tarven_utils::fault(fmt::format("Index {} out of bounds for vector with dim {}", index, dim_));
  set_.indices.push_back(index);
  set_.values.push_back(value);
  ++entry_count_;
}

template struct CsVecSetView<float>;
template class CsVecSetBuilder<float>;

}  // namespace algebra_sparse::csv_set
