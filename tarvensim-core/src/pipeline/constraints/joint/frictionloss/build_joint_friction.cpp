#include "tarvensim_core/pipeline/constraints/joint/frictionloss/build_joint_friction.hpp"

#include <algorithm>
#include <span>

#include <fmt/core.h>

#include "pipeline/constraints/joint/active_states.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/friction_loss_lambdas.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::joint::frictionloss {

namespace {

using model::joint::LowJoint;

/// The row parameters of one degree of freedom of `joint` moving at v, with
/// impulse bound W = F h.
force::UnilateralForceParams friction_params(const LowJoint& joint, float bound, float v, float h) {
  force::UnilateralForceParams params;
  params.lower = -bound;
  params.upper = bound;
  const float b = joint.friction_damping;
  const float z = joint.friction_impedance;
  if (b > 0.0f && z >= 0.0f) {
    params.diag_scale = (1.0f - z) / (z + h * b) + 1.0f;
    params.bias = -(z * v) / (z + h * b);
  }
  return params;
}

JointConstraintState& state_of(std::vector<JointConstraintState>& states, std::uint64_t dof) {
  if (dof >= states.size()) tarven_utils::fault(fmt::format("index {} out of range ({})", dof, states.size()));
  return states[dof];
}

float velocity_of(const std::vector<float>& velocities, std::uint64_t dof) {
  if (dof >= velocities.size()) {
    tarven_utils::fault(fmt::format("index {} out of range ({})", dof, velocities.size()));
  }
  return velocities[dof];
}

/// Whether no joint has a friction loss and no DOF's state is still marked from an
/// earlier step: the joints' walk below would then only clear the flags that are
/// already clear (most models).
/// The states must cover every DOF, so that a short state array still faults there.
bool rows_stay_inactive(std::span<const float> friction_losses, std::span<const JointConstraintState> states,
                        std::uint64_t dof_count) {
  if (states.size() < dof_count) return false;
  bool none = true;
  for (const float loss : friction_losses) none &= !(loss > 0.0f);
  for (const JointConstraintState& state : states) none &= !state.active;
  return none;
}

}  // namespace

std::string_view BuildJointFriction::name() const { return "joint_friction"; }

bool BuildJointFriction::is_active(const model::Model& model) const {
  return !query::query<const model::options::Options&>(model.store()).disable_frictionloss;
}

void BuildJointFriction::build_constraint_island(union_::UnionContext&) const {}

void BuildJointFriction::build_constraints(plugin::ConstraintBuildContext& ctx) const {
  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  const auto& [losses, states, dof] =
      query::query<const model::constraint::JointFrictionLosses&, FrictionLossLambdas&,
                   const data::kinematics::DofKinematics&>(ctx.model.store(), ctx.world);
  // Spans: a state's flag is a byte store, which may alias the vectors' own pointers,
  // so each joint read the joints' and the losses' starts again.
  const std::span<const LowJoint> joints = scene.joints.joints;
  const std::span<const float> friction_losses = losses.friction_losses;
  const std::size_t count = std::min(friction_losses.size(), joints.size());
  const std::span<JointConstraintState> all_states = states.states;
  if (rows_stay_inactive(friction_losses.first(count), all_states, scene.num_dof_vel)) return;
  for (std::size_t i = 0; i < count; ++i) {
    const LowJoint& joint = joints[i];
    const float friction_loss = friction_losses[i];
    // The joint's DOF range read once: a pushed row could change the joint, for all
    // the compiler knows, so the bound was reloaded and recomputed every DOF.
    const std::uint64_t begin = joint.dof_vel_start;
    const std::uint64_t end = begin + joint.vel_count();
    if (!(friction_loss > 0.0f)) {
      // Checked once for the joint: most joints have no friction loss, and a check
      // per DOF cost more than the store it guarded.
      if (end > all_states.size()) state_of(states.states, std::max<std::uint64_t>(begin, all_states.size()));
      for (std::uint64_t d = begin; d < end; ++d) all_states[d].active = false;
      continue;
    }
    for (std::uint64_t d = begin; d < end; ++d) {
      JointConstraintState& state = state_of(states.states, d);
      state.active = true;
      const auto params =
          friction_params(joint, friction_loss * ctx.timestep, velocity_of(dof.dof_vel, d), ctx.timestep);
      const auto [added, row] = ctx.unilateral.push(buffer::single_entry(d, 1.0f), params, state.impulse);
      if (!added) tarven_utils::fault("The jacobian must be valid");
    }
  }
}

void BuildJointFriction::post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const {
  store_solved_impulses(ctx, query::query<FrictionLossLambdas&>(ctx.world).states, 0);
}

}  // namespace tarvensim_core::pipeline::constraints::joint::frictionloss
