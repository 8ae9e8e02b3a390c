#include "algorithm/impulse_method/solver/common/handed_on_long_block.hpp"

#include <algorithm>
#include <cstring>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;

void HandedOnLongBlock::keep(std::uint64_t begin, ShiftedDoubleLtl&& factor, Guard<std::vector<double>>&& matrix,
                             tarven_utils::mem::object::ObjectPoolsCell& pools) {
  const std::span<const std::uint64_t> parents = factor.parents();
  parents_.emplace(ObjectPools::take_storage<std::vector<std::uint64_t>>(pools, parents.size()));
  std::copy(parents.begin(), parents.end(), (*parents_)->data());
  begin_ = begin;
  factor_.emplace(std::move(factor));
  matrix_.emplace(std::move(matrix));
}

const ShiftedDoubleLtl* HandedOnLongBlock::factor_of(std::uint64_t begin, std::span<const double> matrix,
                                                     std::span<const std::uint64_t> parents) const {
  const std::size_t d = parents.size();
  if (!factor_ || begin != begin_ || factor_->parents().size() != d || matrix.size() < d * d) return nullptr;
  if (!std::equal(parents.begin(), parents.end(), (*parents_)->data())) return nullptr;
  // Bits, not values: a NaN entry matches itself, and −0 does not match 0.
  const double* kept = (*matrix_)->data();
  for (std::size_t c = 0; c < d; ++c) {
    if (std::memcmp(kept + c * d + c, matrix.data() + c * d + c, (d - c) * sizeof(double)) != 0) return nullptr;
  }
  return &*factor_;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
