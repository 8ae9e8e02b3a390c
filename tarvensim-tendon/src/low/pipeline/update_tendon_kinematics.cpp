/*
 * Computes each tendon's length and velocity as the weighted sums of its nodes' joint positions
 * and velocities. The spring and constraint code reads these arrays by tendon index, so this has
 * to run before them in a step.
 */
#include "tarvensim_tendon/low/pipeline/update_tendon_kinematics.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace tarvensim_tendon::low::pipeline {

namespace {

float at(const std::vector<float>& values, std::uint64_t index) {
  if (index >= values.size()) tarven_utils::fault(fmt::format("index {} out of range ({})", index, values.size()));
  return values[index];
}

}  // namespace

void UpdateTendonKinematics::run(const tarvensim_core::pipeline::StepContext& ctx) const {
  using tarvensim_core::query::query;
  const auto& [model, dof, kinematics] =
      query<const model::TendonModel&, const tarvensim_core::data::kinematics::DofKinematics&, data::TendonKinematics&>(
          ctx.model.store(), ctx.world);
  const std::size_t count = model.dof_tendons.size();
  // Keeps one entry per tendon, which the faulting lookups by tendon index depend on.
  kinematics.lengths.resize(count);
  kinematics.velocities.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    float length = 0.0f;
    float velocity = 0.0f;
    for (const model::DofTendonNode& node : model.dof_tendons[i].nodes) {
      // Positions and velocities have separate indices because a ball joint takes four positions
      // but three velocities, so the two drift apart after one.
      length += node.weight * at(dof.dof_pos, node.dof_pos_index);
      velocity += node.weight * at(dof.dof_vel, node.dof_vel_index);
    }
    kinematics.lengths[i] = length;
    kinematics.velocities[i] = velocity;
  }
}

}  // namespace tarvensim_tendon::low::pipeline
