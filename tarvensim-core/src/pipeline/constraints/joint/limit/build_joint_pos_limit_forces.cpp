/*
 * Applies joint limits as explicit spring and damper terms, for just those limits that the row
 * builder leaves out: both test is_force_handled and take opposite branches. Each term is computed
 * from the current positions and velocities and added to the step's forces or accelerations, so
 * contributions already there are kept. No state is held between steps.
 */
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_forces.hpp"

#include <fmt/core.h>

#include "pipeline/constraints/joint/limit/checked_value.hpp"
#include "pipeline/constraints/joint/limit/limits_in_play.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/limit_rules.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

namespace {

using model::constraint::ConstraintForceKind;
using model::constraint::ConstraintForceModel;

/// `forces` for a force spring, `accelerations` for the mass-relative models.
std::span<float> target_of(const ConstraintForceModel& force, const explicit_force::ExplicitForceContext& ctx) {
  // A handled kind other than ForceSpring lands in the accelerations, so a new kind that yields a
  // plain force has to be named here.
  return force.kind == ConstraintForceKind::ForceSpring ? ctx.forces : ctx.accelerations;
}

// The writable counterpart of at(): it returns a reference so that callers can add to the entry in
// place.
float& entry(std::span<float> values, std::uint64_t index) {
  if (index >= values.size()) tarven_utils::fault(fmt::format("index {} out of range ({})", index, values.size()));
  return values[index];
}

using checked::at;

/// −k e − c v.
float spring_force(const ConstraintForceModel& force, float e, float v) {
  // With k = 100, c = 2, e = 0.1 and v = 0.5 this is -10 - 1 = -11, against both the violation and
  // the motion.
  return -(force.params[0] * e) - force.params[1] * v;
}

}  // namespace

std::string_view BuildJointPosLimitForces::name() const { return "joint_limit"; }

bool BuildJointPosLimitForces::is_active(const model::Model& model) const {
  return limits_in_play(model);
}

void BuildJointPosLimitForces::build_explicit_forces(const explicit_force::ExplicitForceContext& ctx) const {
  const auto& limits = query::query<const model::scene::LowPhyScene&>(ctx.model.store()).dof_constraints;
  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  for (const auto& limit : limits.dof_limits) {
    if (!is_force_handled(limit.force)) continue;
    // Handled limits use the soft rule whatever their kind; the velocity enters through the
    // damping term alone.
    const float e = soft_violation(at(dof.dof_pos, limit.dof_pos_index), limit.lower, limit.upper);
    const float v = at(dof.dof_vel, limit.dof_vel_index);
    entry(target_of(limit.force, ctx), limit.dof_vel_index) += spring_force(limit.force, e, v);
  }
  for (const auto& limit : limits.spherical_limits) {
    if (!is_force_handled(limit.force)) continue;
    const SphericalPose pose =
        get_spherical_pos_vel(dof.dof_pos, dof.dof_vel, limit.dof_vel_index, limit.dof_pos_index);
    // No axis means no direction to push along.
    if (!pose.valid) continue;
    float e = 0.0f;
    if (pose.angle > limit.limit) {
      e = pose.angle - limit.limit;
    } else if (pose.angle < -limit.limit) {
      e = pose.angle + limit.limit;
    }
    // Inside the cone e is still 0, which leaves the damping term -c v.
    const float f = spring_force(limit.force, e, pose.axial_velocity);
    const std::span<float> target = target_of(limit.force, ctx);
    // The scalar is spread along the axis: f = -11 with axis (0, 0.6, 0.8) adds 0, -6.6 and -8.8
    // to the three DOFs.
    for (std::uint64_t k = 0; k < 3; ++k) entry(target, limit.dof_vel_index + k) += f * pose.axis[k];
  }
}

}  // namespace tarvensim_core::pipeline::constraints::joint::limit
