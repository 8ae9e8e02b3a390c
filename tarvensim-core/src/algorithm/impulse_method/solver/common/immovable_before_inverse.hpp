#pragma once

// The Gauss–Seidel backends' hand-back before a long block's inverse.

#include <cstdint>

#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Hands the island on before a long block's inverse where a unilateral row inside the block
/// is immovable whatever the rounding of the W its inverse would give (`ImmovableFromFactor`):
/// `is_immovable` would then hand the same island on once the inverse was formed.
class ImmovableBeforeInverse final : public BeforeLongBlockInverse {
public:
  ImmovableBeforeInverse(const constraint::UnilateralConstraintsView& rows,
                         tarven_utils::mem::object::ObjectPoolsCell& pools)
      : rows_(rows), pools_(pools) {}

  bool hands_on(std::uint64_t begin, const ShiftedDoubleLtl& factor) override;

private:
  const constraint::UnilateralConstraintsView& rows_;
  tarven_utils::mem::object::ObjectPoolsCell& pools_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
