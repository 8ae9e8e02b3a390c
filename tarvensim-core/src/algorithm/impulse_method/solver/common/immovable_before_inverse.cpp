/*
 * Tries a block's factor against the unilateral rows that have a positive floor, stopping at the
 * first one certain to be immovable.
 */
#include "algorithm/impulse_method/solver/common/immovable_before_inverse.hpp"

#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_from_factor.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

bool ImmovableBeforeInverse::hands_on(std::uint64_t begin, const ShiftedDoubleLtl& factor) {
  const std::span<const float> floors = rows_.uni_inv_eff_mass_floor;
  ImmovableFromFactor check(factor.factor(), factor.parents(), pools_);
  // Rows beyond the end of the floors are not tried, so empty floors give false.
  for (std::uint64_t i = 0; i < floors.size() && i < rows_.num_rows(); ++i) {
    if (floors[i] > 0.0f && check.certainly_immovable(rows_.J_uni.row(i), begin, floors[i])) return true;
  }
  return false;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
