#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace tarvensim_core::data::dynamics {

/// What acts on a world from outside the step, accumulated until the end of the
/// next step (cleared by `ClearAccumulatedForce`).
class DynamicsData final : public anyset::Storable<DynamicsData, plugin::AnyData> {
public:
  using ForceVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Force>;

  DynamicsData() = default;
  /// Zero forces for `link_count` links and `dof_count` degrees of freedom.
  DynamicsData(std::uint64_t link_count, std::uint64_t dof_count);

  /// external_forces[link] += force; sets `has_external_force`. A link outside
  /// the sequence faults and writes nothing.
  void add_external_force(std::uint64_t link, const ForceVector& force);

  /// External spatial force on each link, in link coordinates.
  std::vector<ForceVector> external_forces;
  /// Generalized forces applied since the last step.
  std::vector<float> applied_dof_forces;
  /// Generalized accelerations applied since the last step.
  std::vector<float> applied_dof_accelerations;
  /// Some external force was added since the last clearing.
  bool has_external_force = false;
};

}  // namespace tarvensim_core::data::dynamics

TARVEN_TYPE_NAME(tarvensim_core::data::dynamics::DynamicsData, "tarvensim_core::data::dynamics::DynamicsData");
