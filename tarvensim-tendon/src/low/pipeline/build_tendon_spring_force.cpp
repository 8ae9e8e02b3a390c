/*
 * Adds the explicit spring forces of tendons to the dof force array. Each spring yields one scalar
 * force from the tendon length in TendonKinematics, and apply_along spreads it over the nodes by
 * weight. The lengths must therefore be updated for the current positions beforehand.
 */
#include "tarvensim_tendon/low/pipeline/build_tendon_spring_force.hpp"

#include <fmt/core.h>

#include "low/pipeline/tendon_nodes.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"

namespace tarvensim_tendon::low::pipeline {

namespace {

/// force[vel_i] += f·wᵢ for every node of the tendon.
void apply_along(const model::DofTendon& tendon, float f, std::span<float> forces) {
  for (const model::DofTendonNode& node : tendon.nodes) {
    if (node.dof_vel_index >= forces.size()) {
      tarven_utils::fault(fmt::format("index {} out of range ({})", node.dof_vel_index, forces.size()));
    }
    // Accumulates, because several springs and tendons can act on the same dof.
    forces[node.dof_vel_index] += f * node.weight;
  }
}

}  // namespace

std::string_view BuildTendonSpringForce::name() const { return "tendon"; }

bool BuildTendonSpringForce::is_active(const tarvensim_core::model::Model&) const { return true; }

void BuildTendonSpringForce::build_explicit_forces(
    const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const {
  using tarvensim_core::query::query;
  const auto& [model, options] =
      query<const model::TendonModel&, const tarvensim_core::model::options::Options&>(ctx.model.store());
  const auto& lengths = query<const data::TendonKinematics&>(std::as_const(ctx.world)).lengths;
  for (const model::TendonSpring& spring : model.tendon_springs) {
    const float length = per_tendon(lengths, spring.tendon_index);
    // With stiffness 10, target 0.3 and length 0.5 the force is -2, and a node of weight 2.5
    // receives -5.
    apply_along(tendon_at(model, spring.tendon_index), spring.stiffness * (spring.target_length - length), ctx.forces);
  }
  // Plain springs are already applied here; disable_limit turns off only the dead-band springs
  // below.
  if (options.disable_limit) return;
  for (const model::TendonLimitSpring& spring : model.tendon_limit_springs) {
    const float length = per_tendon(lengths, spring.tendon_index);
    float f = 0.0f;
    if (length < spring.lower) {
      f = (spring.lower - length) * spring.stiffness;
    } else if (length > spring.upper) {
      f = (spring.upper - length) * spring.stiffness;
    }
    // Inside [lower, upper] f stays 0 and the nodes are not visited.
    if (f != 0.0f) apply_along(tendon_at(model, spring.tendon_index), f, ctx.forces);
  }
}

}  // namespace tarvensim_tendon::low::pipeline
