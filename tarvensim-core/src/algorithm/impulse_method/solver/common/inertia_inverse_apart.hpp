#pragma once

// H⁻¹ written apart from an island's H, for a backend that may hand the island on: joint
// damping, H(k, k) += dt·d_k, is then all that changes H in place, so the island gets its H
// back from its diagonal alone, where a copy of every value was taken before damping.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Storage for H⁻¹ in H's layout, then H's diagonal as it was before damping; and the island's
/// own values, which its view is pointed back at.
class InertiaInverseApart {
public:
  /// Whether the island's H changes in place only on its diagonal before its inversion, and is
  /// inverted whole in single precision: no generalised damping (which links the DOFs it
  /// couples), no long block kept or held in double precision for its free velocity.
  static bool serves(const ImpulseDynamicSystem& system, std::uint64_t largest_block) {
    return system.damping.num_forces() == 0 && system.inertia_in_double.empty() && largest_block < kLongBlockRows;
  }

  /// Storage taken for `system`, its diagonal kept.
  explicit InertiaInverseApart(const ImpulseDynamicSystem& system)
      : own_(system.inertia.values),
        storage_(tarven_utils::mem::object::ObjectPools::take_storage<std::vector<float>>(
            system.object_pools(), own_.size() + system.num_dofs())) {
    float* diagonal = storage_->data() + own_.size();
    system.inertia.for_each_block_mut([&](std::uint64_t, std::uint64_t, algebra_sparse::DMatrixViewMut<float> block) {
      for (Eigen::Index j = 0; j < block.rows(); ++j) *diagonal++ = block(j, j);
    });
  }

  /// Where H⁻¹ goes.
  std::span<float> inverse() { return {storage_->data(), own_.size()}; }

  /// The view pointed back at the island's own values, as they were before damping.
  void restore(ImpulseDynamicSystem& system) const {
    system.inertia.values = own_;
    const float* diagonal = storage_->data() + own_.size();
    system.inertia.for_each_block_mut([&](std::uint64_t, std::uint64_t, algebra_sparse::DMatrixViewMut<float> block) {
      for (Eigen::Index j = 0; j < block.rows(); ++j) block(j, j) = *diagonal++;
    });
  }

  /// The view pointed back at the island's own values (damped H: nothing reads them after a
  /// solve that kept the island).
  void release(ImpulseDynamicSystem& system) const { system.inertia.values = own_; }

private:
  std::span<float> own_;
  tarven_utils::mem::object::Guard<std::vector<float>> storage_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
