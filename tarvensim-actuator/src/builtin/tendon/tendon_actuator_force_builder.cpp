/*
 * Applies the tendon actuators of the group's force list as joint forces and dampers. The explicit
 * step computes one scalar force per tendon and spreads it over the dofs by gear and node weight.
 * Damping is left out of that force and handed to the implicit step as a damper along the same
 * direction. Since such a damper couples all dofs of its tendon, build_effective_mass_group joins
 * their articulations into one mass group.
 */
#include <ranges>


#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_actuator/builtin/targets/tendon/tendon_actuator.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace tarvensim_actuator::builtin::targets::tendon {

using tarvensim_core::query::query;
using tarvensim_tendon::low::model::DofTendon;

using tarven_utils::at_checked;

namespace {

// The checked lookup faults on a target index beyond the tendon list instead of reading past it.
const DofTendon& tendon_of(const tarvensim_tendon::low::model::TendonModel& model,
                           const low::model::LowActuator& actuator) {
  return at_checked(model.dof_tendons, actuator.target_index);
}

}  // namespace

void TendonActuatorForceBuilder::build_explicit_forces(
    const low::model::GroupView& group, const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const {
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& tendons = query<const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  const auto& [data, kinematics] =
      query<const low::data::ActuatorData&, const tarvensim_tendon::low::data::TendonKinematics&>(
          std::as_const(ctx.world));
  for (const std::uint64_t i : group.force_list) {
    const auto& actuator = at_checked(group.low_actuators, i);
    const auto& record = at_checked(params.params, i);
    const float u = data.control_input(actuator, record);
    const float length = at_checked(kinematics.lengths, actuator.target_index);
    // The length enters unscaled: the gear only maps the force onto the tendon's joints.
    float f = record.gain * u + record.bias - record.stiffness * length;
    // The limit applies to the tendon force before gear and weights, so the force on a single dof
    // can exceed it. Damping is not part of the limited value.
    if (record.forcerange) f = tarven_utils::checked_clamp(f, record.forcerange->lower, record.forcerange->upper);
    for (const auto& node : tendon_of(tendons, actuator).nodes) {
      // Forces are added because several actuators or nodes can act on one dof. With f 20, gear 2
      // and weight 0.5, the dof receives 20.
      at_checked(ctx.forces, node.dof_vel_index) += f * (record.gear[0] * node.weight);
    }
  }
}

void TendonActuatorForceBuilder::build_implicit_damping_forces(
    const low::model::GroupView& group,
    tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const {
  using tarvensim_core::pipeline::implicit_damping_force::DampingEntry;
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& tendons = query<const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  for (const std::uint64_t i : group.force_list) {
    const auto& actuator = at_checked(group.low_actuators, i);
    // The damping field would hold a ratio here, not a coefficient, so it cannot be passed on as a
    // damper.
    if (actuator.dampratio) tarven_utils::fault("position actuator dampratio is unsupported for tendon targets yet");
    const auto& record = at_checked(params.params, i);
    if (record.damping < low::model::kDampingThreshold) continue;  // a NaN damping still makes its damper
    const float g0 = record.gear[0];
    // The factors match those of the explicit force, so the damper acts on the same geared tendon
    // velocity that the force drives. Only gear component 0 is used.
    ctx.builder.add(tendon_of(tendons, actuator).nodes | std::views::transform([g0](const auto& node) {
                      return DampingEntry{node.dof_vel_index, g0 * node.weight};
                    }),
                    record.damping);
  }
}

// Joins by tendon alone, without reading damping or gear, so a tendon whose damper is skipped
// still merges its articulations.
void TendonActuatorForceBuilder::build_effective_mass_group(const low::model::GroupView& group,
                                                            tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto& tendons = query<const tarvensim_tendon::low::model::TendonModel&>(ctx.model.store());
  for (const std::uint64_t i : group.force_list) {
    const auto& nodes = tendon_of(tendons, at_checked(group.low_actuators, i)).nodes;
    // Calling front() on an empty list is undefined, and a tendon without nodes has nothing to
    // join.
    if (nodes.empty()) continue;
    const std::uint32_t first = ctx.articulation_of_dof(nodes.front().dof_vel_index);
    // Joining each one to the first is enough to connect them all: articulations 2, 2 and 5 give
    // the pairs (2, 2) and (2, 5).
    for (std::size_t k = 1; k < nodes.size(); ++k) {
      ctx.unite_mass_group(first, ctx.articulation_of_dof(nodes[k].dof_vel_index));
    }
  }
}

}  // namespace tarvensim_actuator::builtin::targets::tendon
