/*
 * Models joint actuators on the constraint list as solver rows with limited impulses, instead of
 * as explicit forces. Before the solve, build_constraints pushes a row made of the gear, a
 * compliance, a bias and the force range scaled to the time step. After the solve,
 * post_constraint_solved stores the impulses back into the actuator data, where the next build
 * picks them up. Both use the same constraint list and the same has_row test, since otherwise
 * impulses would be matched to the wrong actuators.
 */
#include <algorithm>
#include <cmath>
#include <ranges>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "builtin/solved_row_impulses.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator_math.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

namespace constraints = tarvensim_core::pipeline::constraints;
using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::query::query;

using tarven_utils::at_checked;

namespace {

/// The row's Jacobian: the gear components over the joint's degrees of freedom.
auto gear_entries(const LowJoint& joint, const std::array<float, 3>& gear) {
  const std::uint64_t first = joint.dof_vel_start;
  // The view is evaluated lazily and refers to the caller's gear array, so it must be consumed
  // while the parameter record is alive.
  return std::views::iota(std::uint64_t{0}, actuated_dof_count(joint)) |
         std::views::transform([first, &gear](std::uint64_t k) {
           return constraints::buffer::JacobianEntry{first + k, gear[k]};
         });
}

/// Whether the buffer keeps an entry of the row (one gear component above 1e-4 in
/// magnitude). A row without one is skipped: only a per-world override of the gear
/// can make one, the model build refuses them.
bool has_row(const LowJoint& joint, const std::array<float, 3>& gear) {
  for (std::uint64_t k = 0; k < actuated_dof_count(joint); ++k) {
    // The comparison uses the magnitude, so a gear of -1 counts. A NaN component compares false
    // and does not.
    if (std::fabs(gear[k]) > constraints::buffer::UnilateralBuffer::kEntryThreshold) return true;
  }
  return false;
}

// Null when the model has no group of joint actuators; both callers return early then.
const low::model::ActuatorGroup* joint_group(const low::model::LowActuatorModel& low) {
  return low.group(low::model::target_kind_of<JointActuatorSpec>());
}

}  // namespace

// The test receives the whole actuator model and no target kind, so the methods below still check
// for a joint group themselves.
bool JointActuatorConstraint::is_active(const tarvensim_core::model::Model& model) const {
  return low::model::actuates_any_group(query<const low::model::LowActuatorModel&>(model.store()));
}

void JointActuatorConstraint::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext&) const {}

void JointActuatorConstraint::build_constraints(constraints::plugin::ConstraintBuildContext& ctx) const {
  // The group first: a model without joint actuators queries nothing more.
  const auto& low = query<const low::model::LowActuatorModel&>(ctx.model.store());
  const auto* group = joint_group(low);
  if (!group) return;
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& [data, dof] = query<const low::data::ActuatorData&, const tarvensim_core::data::kinematics::DofKinematics&>(
      std::as_const(ctx.world));
  // The inertia matrix is optional. It is read for actuators with a damping ratio, while the
  // others work with the empty span.
  const auto* inertia = std::as_const(ctx.world).try_get<tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce>();
  const std::span<const float> inertia_matrix =
      inertia ? std::span<const float>(inertia->inertia_matrix) : std::span<const float>();
  const float h = ctx.timestep;
  // Slot k of the impulses belongs to entry k of the constraint list, and the shorter of the two
  // sets how many rows are built.
  const std::size_t count = std::min(group->constraint_list.size(), data.joint_constraint_impulses.size());
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t i = group->constraint_list[k];
    const auto& actuator = at_checked(low.low_actuators, i);
    const auto& record = at_checked(params.params, i);
    const auto& joint = at_checked(scene.joints.joints, actuator.target_index);
    const float u = data.control_input(actuator, record);
    const float l = actuator_length(joint, dof.dof_pos, record.gear);
    float d = joint_damping(actuator, record, inertia_matrix);
    // The row needs both limits, so a missing range is an error even when the gear would have the
    // row skipped below.
    if (!record.forcerange) tarven_utils::fault("Unilateral joint actuator must have force range");
    // The floor must come before the row is filled, because compliance and bias both divide by d.
    d = tarven_utils::fmax(d, low::model::kDampingThreshold);
    if (!has_row(joint, record.gear)) continue;
    constraints::force::UnilateralForceParams row;
    row.bounciness = 0.0f;
    row.diag_scale = 1.0f;
    // Take f = gain * u - stiffness * l - d * v and the impulse p = h * f. Solved for the velocity
    // this is v + p / (h * d) - (gain * u - stiffness * l) / d = 0: compliance is the factor of p
    // and bias is the constant. With h = 0.01, d = 2, gain * u = 10 and stiffness * l = 2,
    // compliance is 50 and bias is -4.
    row.compliance = 1.0f / (h * d);
    row.bias = -(record.gain * u - record.stiffness * l) / d;
    // The solver works on impulses, so the force limits are multiplied by the time step: a limit
    // of 20 at h = 0.01 becomes 0.2.
    row.lower = record.forcerange->lower * h;
    row.upper = record.forcerange->upper * h;
    ctx.unilateral.push(gear_entries(joint, record.gear), row, data.joint_constraint_impulses[k]);
  }
}

void JointActuatorConstraint::post_constraint_solved(constraints::plugin::ConstraintSolvedContext& ctx) const {
  const auto& low = query<const low::model::LowActuatorModel&>(ctx.model.store());
  const auto* group = joint_group(low);
  if (!group) return;
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  auto& data = query<low::data::ActuatorData&>(ctx.world);
  // The predicate must repeat the test of build_constraints on the same parameter records, so that
  // actuators without a row take no impulse from the solved ones.
  store_solved_row_impulses("joint", group->constraint_list, data.joint_constraint_impulses, ctx,
                            [&](std::uint64_t i) {
                              return has_row(at_checked(scene.joints.joints, at_checked(low.low_actuators, i).target_index),
                                             at_checked(params.params, i).gear);
                            });
}

}  // namespace tarvensim_actuator::builtin::targets::joint
