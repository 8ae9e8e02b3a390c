/*
 * Turns joint position limits into unilateral solver rows: a range on one DOF gives a row with one
 * entry, a cone on a spherical joint gives a row over three DOFs. Limits whose force model is
 * handled as an explicit force make no row here. The build walks the DOF limits and then the
 * cones, and sets a state's active flag exactly when it pushes that limit's row. After the solve
 * the impulses are read back in the same order, with the flags as the link between rows and
 * limits, so the two walks must stay in step.
 */
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_constraints.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "pipeline/constraints/joint/active_states.hpp"
#include "pipeline/constraints/joint/limit/checked_value.hpp"
#include "pipeline/constraints/joint/limit/limits_in_play.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/joint_limit_data.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/limit_rules.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

namespace {

using model::constraint::ConstraintForceKind;
using model::constraint::DofLimit;
using model::constraint::SphericalLimit;

/// Violations below this magnitude make no row.
constexpr float kMinViolation = 1e-8f;

using checked::at;

/// Pushes one limit row and marks its state active.
template <class Entries>
void push_limit_row(plugin::ConstraintBuildContext& ctx, const model::options::Options& options,
                    const model::constraint::ConstraintForceModel& force, JointConstraintState& state, float e, float v,
                    Entries&& entries) {
  // The flag and the push belong together: the read-back gives the next row to the next active
  // state, so a flag without a row, or a row without a flag, would shift the impulses of the
  // limits after it.
  state.active = true;
  // The sign of e picks the one-sided bounds: e = 0.2, above the range, gives an impulse between
  // -infinity and 0, which can only push back down.
  const auto params = force::ranged_force(force, limit_bounds(e), options.safty_damping_clamp, e, v, ctx.timestep);
  const auto [added, row] = ctx.unilateral.push(std::forward<Entries>(entries), params, state.impulse);
  if (!added) tarven_utils::fault("The jacobian must be valid");
}

void build_dof_limit(plugin::ConstraintBuildContext& ctx, const model::options::Options& options,
                     const data::kinematics::DofKinematics& dof, const DofLimit& limit, JointConstraintState& state) {
  // Cleared before the early returns, so that a limit that makes no row this step does not keep
  // last step's flag and take another limit's impulse.
  state.active = false;
  // BuildJointPosLimitForces applies these as spring forces; a row as well would make the limit
  // act twice.
  if (is_force_handled(limit.force)) return;
  const float q = at(dof.dof_pos, limit.dof_pos_index);
  const float v = at(dof.dof_vel, limit.dof_vel_index);
  // The hard rule also looks at the velocity, while the soft one depends on the position alone.
  const float e = limit.force.kind == ConstraintForceKind::Hard ? hard_violation(q, v, limit.lower, limit.upper)
                                                                : soft_violation(q, limit.lower, limit.upper);
  if (std::fabs(e) < kMinViolation) return;
  // The single coefficient 1 makes the row's velocity the DOF's own velocity, the same v that the
  // row parameters were formed from.
  push_limit_row(ctx, options, limit.force, state, e, v, buffer::single_entry(limit.dof_vel_index, 1.0f));
}

/// The cone violation: a + L below −L, a − L above L (for a `Hard` limit only
/// while the joint keeps turning further out); none inside the cone or within
/// 1e-8 of its edge.
std::optional<float> cone_violation(const SphericalLimit& limit, const SphericalPose& pose) {
  const float a = pose.angle;
  const float l = limit.limit;
  const bool hard = limit.force.kind == ConstraintForceKind::Hard;
  // Zero velocity counts as turning further out, here and in the upper test, so a hard limit at
  // rest beyond its edge still gets a row.
  if (a < -l && (!hard || pose.axial_velocity <= 0.0f)) {
    if (std::fabs(a + l) < kMinViolation) return std::nullopt;
    return a + l;
  }
  // With L = 0.5 and a = 0.7 the violation is 0.2. A hard limit whose axial velocity is -0.1 is
  // already turning back and gets none.
  if (a > l && (!hard || pose.axial_velocity >= 0.0f) && std::fabs(a - l) >= kMinViolation) return a - l;
  return std::nullopt;
}

void build_spherical_limit(plugin::ConstraintBuildContext& ctx, const model::options::Options& options,
                           const data::kinematics::DofKinematics& dof, const SphericalLimit& limit,
                           JointConstraintState& state) {
  state.active = false;
  if (is_force_handled(limit.force)) return;
  const SphericalPose pose = get_spherical_pos_vel(dof.dof_pos, dof.dof_vel, limit.dof_vel_index, limit.dof_pos_index);
  // Without a rotation there is no axis to build a row along; the state stays inactive.
  if (!pose.valid) return;
  const std::optional<float> e = cone_violation(limit, pose);
  if (!e) return;
  std::array<buffer::JacobianEntry, 3> axis_row;
  // The rotation axis is the Jacobian over the joint's three consecutive velocity DOFs, so the
  // row's velocity is the angular velocity along that axis, which is the axial velocity passed as
  // v.
  for (std::uint64_t k = 0; k < 3; ++k) axis_row[k] = {limit.dof_vel_index + k, pose.axis[k]};
  push_limit_row(ctx, options, limit.force, state, *e, pose.axial_velocity, axis_row);
}

}  // namespace

std::string_view BuildJointPosLimitConstraints::name() const { return "joint_limit"; }

bool BuildJointPosLimitConstraints::is_active(const model::Model& model) const {
  return limits_in_play(model);
}

// Nothing is added to the islands: a row built here touches one DOF, or the three consecutive DOFs
// of one spherical limit.
void BuildJointPosLimitConstraints::build_constraint_island(union_::UnionContext&) const {}

void BuildJointPosLimitConstraints::build_constraints(plugin::ConstraintBuildContext& ctx) const {
  const auto& limits = query::query<const model::scene::LowPhyScene&>(ctx.model.store()).dof_constraints;
  const auto& options = query::query<const model::options::Options&>(ctx.model.store());
  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  auto& states = query::query<JointLimitData&>(ctx.world);
  // Through spans: a state's flag is a byte store, which may alias the vectors' own
  // pointers, so each limit read both arrays' starts again.
  const std::span<const DofLimit> dof_limits = limits.dof_limits;
  const std::span<JointConstraintState> dof_states = states.dof_limit_states;
  // Limits and states are paired by index, and the shorter array sets the count, so a limit
  // without a state is passed over without a fault.
  const std::size_t dof_count = std::min(dof_limits.size(), dof_states.size());
  for (std::size_t i = 0; i < dof_count; ++i) build_dof_limit(ctx, options, dof, dof_limits[i], dof_states[i]);
  const std::span<const SphericalLimit> cones = limits.spherical_limits;
  const std::span<JointConstraintState> cone_states = states.spherical_limit_states;
  const std::size_t cone_count = std::min(cones.size(), cone_states.size());
  // The cones come after all the DOF limits; post_constraint_solved relies on that order.
  for (std::size_t j = 0; j < cone_count; ++j) build_spherical_limit(ctx, options, dof, cones[j], cone_states[j]);
}

void BuildJointPosLimitConstraints::post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const {
  auto& states = query::query<JointLimitData&>(ctx.world);
  // Rows count from 0 within this plug-in's own range. With three active DOF limits and two active
  // cones, this call takes rows 0 to 2 and returns 3, and the cones then take rows 3 and 4.
  const std::uint64_t rows = store_solved_impulses(ctx, states.dof_limit_states, 0);
  store_solved_impulses(ctx, states.spherical_limit_states, rows);
}

}  // namespace tarvensim_core::pipeline::constraints::joint::limit
