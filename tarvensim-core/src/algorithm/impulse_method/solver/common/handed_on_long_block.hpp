#pragma once

// A long block's factor that a Gauss–Seidel backend formed before handing its island on to
// the primal Newton solver, which forms the same free velocity from the same inputs.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

class HandedOnLongBlock {
public:
  /// Keeps `factor` of the block whose first DOF is `begin`, with the column-major d × d
  /// storage `matrix` it factorised (its lower triangle and diagonal) and a copy of the
  /// elimination tree it followed.
  void keep(std::uint64_t begin, ShiftedDoubleLtl&& factor, tarven_utils::mem::object::Guard<std::vector<double>>&& matrix,
            tarven_utils::mem::object::ObjectPoolsCell& pools);

  /// The kept factor where it is that of the block at `begin` with the lower triangle and
  /// diagonal of `matrix` (d × d, column-major, d = `parents.size()`) and the tree `parents`,
  /// all bit for bit; null otherwise, and the caller factorises its own.
  const ShiftedDoubleLtl* factor_of(std::uint64_t begin, std::span<const double> matrix,
                                    std::span<const std::uint64_t> parents) const;

private:
  std::uint64_t begin_ = 0;
  std::optional<ShiftedDoubleLtl> factor_;
  std::optional<tarven_utils::mem::object::Guard<std::vector<double>>> matrix_;
  std::optional<tarven_utils::mem::object::Guard<std::vector<std::uint64_t>>> parents_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
