#include "tarvensim_core/pipeline/explicit_force/build_joint_spring_forces.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::explicit_force {

namespace {

using model::constraint::DofSpring;

std::span<float> target_of(const DofSpring& spring, const ExplicitForceContext& ctx) {
  return spring.acceleration_mode ? ctx.accelerations : ctx.forces;
}

/// Every spring's position lies in `dof_pos` and its degree of freedom in its
/// target array, so that no term is added before a bad one is found.
void check_springs(std::span<const DofSpring> springs, std::span<const float> dof_pos,
                   const ExplicitForceContext& ctx) {
  for (const DofSpring& spring : springs) {
    const std::span<float> target = target_of(spring, ctx);
    if (spring.dof_pos_index >= dof_pos.size() || spring.dof_vel_index >= target.size()) {
      tarven_utils::fault(fmt::format("joint spring at position {} / degree of freedom {} outside the {} positions "
                                      "and {} degrees of freedom",
                                      spring.dof_pos_index, spring.dof_vel_index, dof_pos.size(), target.size()));
    }
  }
}

}  // namespace

std::string_view BuildJointSpringForces::name() const { return "joint_spring_damper"; }

bool BuildJointSpringForces::is_active(const model::Model&) const { return true; }

void BuildJointSpringForces::build_explicit_forces(const ExplicitForceContext& ctx) const {
  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  check_springs(scene.dof_springs, dof.dof_pos, ctx);
  // τ = k (q_target − q)
  for (const DofSpring& spring : scene.dof_springs) {
    const float q = dof.dof_pos[spring.dof_pos_index];
    target_of(spring, ctx)[spring.dof_vel_index] += spring.stiffness * (spring.target_pos - q);
  }
}

}  // namespace tarvensim_core::pipeline::explicit_force
