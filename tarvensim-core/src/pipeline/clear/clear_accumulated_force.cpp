#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"

#include <algorithm>

#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::clear {

void ClearAccumulatedForce::run(const StepContext& ctx) const {
  auto& dynamics = query::query<data::dynamics::DynamicsData&>(ctx.world);
  // Every operation that adds an external force sets the flag, so the forces are
  // already zero while it is clear.
  if (dynamics.has_external_force) {
    std::fill(dynamics.external_forces.begin(), dynamics.external_forces.end(),
              data::dynamics::DynamicsData::ForceVector{});
    dynamics.has_external_force = false;
  }
  std::fill(dynamics.applied_dof_forces.begin(), dynamics.applied_dof_forces.end(), 0.0f);
  std::fill(dynamics.applied_dof_accelerations.begin(), dynamics.applied_dof_accelerations.end(), 0.0f);
}

}  // namespace tarvensim_core::pipeline::clear
