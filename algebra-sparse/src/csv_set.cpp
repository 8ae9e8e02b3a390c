#include "algebra_sparse/csv_set.hpp"

#include <fmt/format.h>

#include "reserve_slot.hpp"
#include "tarven_utils/fault.hpp"

namespace algebra_sparse::csv_set {

template <class T>
void CsVecSetView<T>::range_outside_arrays(std::uint64_t end, std::uint64_t len) {
  tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", end, len));
}

template <class T>
std::pair<CsVecSetView<T>, CsVecSetView<T>> CsVecSetView<T>::split_at(std::uint64_t mid) const {
  if (mid > len() || mid > dims.size()) tarven_utils::fault("mid > len");
  return {{indices, values, dims.first(mid), ranges.first(mid)},
          {indices, values, dims.subspan(mid), ranges.subspan(mid)}};
}

template <class T>
void CsVecSetBuilder<T>::make_room(CsVecSet<T>& set) {
  detail::reserve_slot(set.ranges);
  detail::reserve_slot(set.dims);
}

template <class T>
void CsVecSetBuilder<T>::zero_value_pushed() {
  tarven_utils::fault("Cannot push zero value to sparse vector");
}

template <class T>
void CsVecSetBuilder<T>::descending_index_pushed(std::uint64_t index, std::uint64_t previous) {
  tarven_utils::fault(fmt::format("Sparse vector indices must be in ascending order, got {} after {}", index, previous));
}

template <class T>
void CsVecSetBuilder<T>::index_out_of_bounds(std::uint64_t index, std::uint64_t dim) {
  tarven_utils::fault(fmt::format("Index {} out of bounds for vector with dim {}", index, dim));
}

template struct CsVecSetView<float>;
template class CsVecSetBuilder<float>;

}  // namespace algebra_sparse::csv_set
