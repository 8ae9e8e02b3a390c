/*
 * Solves the tendon actuators of the group's constraint list as soft unilateral rows instead of
 * explicit forces. The island step joins the dofs of each tendon, build_constraints pushes one row
 * per actuator with a usable entry, and post_constraint_solved reads the impulses back as the next
 * warm starts. Rows carry no actuator index, so both steps must walk the list in the same order
 * and skip the same actuators; they share has_row and the world's gear for that.
 */
#include <algorithm>
#include <cmath>
#include <ranges>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "builtin/solved_row_impulses.hpp"
#include "tarvensim_actuator/builtin/targets/tendon/tendon_actuator.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace tarvensim_actuator::builtin::targets::tendon {

namespace constraints = tarvensim_core::pipeline::constraints;
using tarvensim_core::query::query;
using tarvensim_tendon::low::model::DofTendon;

using tarven_utils::at_checked;

namespace {

// Null when the model has no tendon group, which callers treat as nothing to do.
const low::model::ActuatorGroup* tendon_group(const low::model::LowActuatorModel& low) {
  return low.group(low::model::target_kind_of<TendonActuatorSpec>());
}

/// Whether the buffer keeps an entry gear₀ · w of the row. A row without one is
/// skipped: only a per-world override of the gear can make one, the model build
/// refuses them.
bool has_row(const DofTendon& tendon, float g0) {
  // One node above the threshold is enough. The absolute value lets negative gears and weights
  // count, and a tendon without nodes gets no row.
  return std::ranges::any_of(tendon.nodes, [g0](const auto& node) {
    return std::fabs(g0 * node.weight) > constraints::buffer::UnilateralBuffer::kEntryThreshold;
  });
}

}  // namespace

bool TendonActuatorConstraint::is_active(const tarvensim_core::model::Model& model) const {
  const auto& low = query<const low::model::LowActuatorModel&>(model.store());
  if (!low::model::actuates_any_group(low)) return false;
  // The other methods query the tendon model without testing for it, so its absence has to switch
  // the plugin off here.
  if (!model.store().contains<tarvensim_tendon::low::model::TendonModel>()) return false;
  const auto* group = tendon_group(low);
  return group && !group->constraint_list.empty();
}

void TendonActuatorConstraint::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto& low = query<const low::model::LowActuatorModel&>(ctx.model.store());
  const auto* group = tendon_group(low);
  if (!group) return;
  const auto& tendons = query<const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  for (const std::uint64_t i : group->constraint_list) {
    // Every node is joined, whatever its weight: the gear can differ per world, while the islands
    // are built from the model alone.
    ctx.unite_dof_constraint(at_checked(tendons.dof_tendons, at_checked(low.low_actuators, i).target_index).nodes,
                             [](const auto& node) { return node.dof_vel_index; });
  }
}

void TendonActuatorConstraint::build_constraints(constraints::plugin::ConstraintBuildContext& ctx) const {
  const auto& [low, tendons] =
      query<const low::model::LowActuatorModel&, const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  const auto* group = tendon_group(low);
  if (!group) return;
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& [data, kinematics, warm] =
      query<const low::data::ActuatorData&, const tarvensim_tendon::low::data::TendonKinematics&,
            const TendonActuatorConstraintData&>(std::as_const(ctx.world));
  const float h = ctx.timestep;
  // The smaller size keeps k valid for both arrays. A mismatch is not hidden for good, as
  // store_solved_row_impulses faults on it after the solve.
  const std::size_t count = std::min(group->constraint_list.size(), warm.impulses.size());
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t i = group->constraint_list[k];
    const auto& actuator = at_checked(low.low_actuators, i);
    const auto& record = at_checked(params.params, i);
    const float length = at_checked(kinematics.lengths, actuator.target_index);
    const float u = data.control_input(actuator, record);
    if (actuator.dampratio) tarven_utils::fault("position actuator dampratio is unsupported for tendon targets");
    if (!record.forcerange) tarven_utils::fault("Unilateral tendon actuator must have force range");
    // Compliance and bias both divide by the damping, so it is raised to at least the threshold.
    const float d = tarven_utils::fmax(record.damping, low::model::kDampingThreshold);
    const DofTendon& tendon = at_checked(tendons.dof_tendons, actuator.target_index);
    const float g0 = record.gear[0];
    // Skipping does not shift the warm starts, which are indexed by k and not by row. If the
    // second of three actuators has no row, rows 0 and 1 belong to k 0 and 2.
    if (!has_row(tendon, g0)) continue;
    constraints::force::UnilateralForceParams row;
    row.bounciness = 0.0f;
    row.diag_scale = 1.0f;
    // Softness comes from the damping over one step: h 0.01 and d 2 give a compliance of 50, and
    // stronger damping gives a stiffer row.
    row.compliance = 1.0f / (h * d);
    row.bias = (record.stiffness * length - record.gain * u) / d;
    // The solver bounds impulses, so the force limits are multiplied by the step: a range of -50
    // to 50 at h 0.01 becomes -0.5 to 0.5.
    row.lower = record.forcerange->lower * h;
    row.upper = record.forcerange->upper * h;
    ctx.unilateral.push(tendon.nodes | std::views::transform([g0](const auto& node) {
                          return constraints::buffer::JacobianEntry{node.dof_vel_index, g0 * node.weight};
                        }),
                        row, warm.impulses[k]);
  }
}

void TendonActuatorConstraint::post_constraint_solved(constraints::plugin::ConstraintSolvedContext& ctx) const {
  const auto& [low, tendons] =
      query<const low::model::LowActuatorModel&, const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  const auto* group = tendon_group(low);
  if (!group) return;
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  auto& warm = query<TendonActuatorConstraintData&>(ctx.world);
  // The predicate has to give the same answer as during the build, so the gear must not change
  // between the two calls; otherwise the row count differs and the helper faults, or impulses land
  // on the wrong actuator.
  store_solved_row_impulses("tendon", group->constraint_list, warm.impulses, ctx, [&](std::uint64_t i) {
    return has_row(at_checked(tendons.dof_tendons, at_checked(low.low_actuators, i).target_index), at_checked(params.params, i).gear[0]);
  });
}

}  // namespace tarvensim_actuator::builtin::targets::tendon
