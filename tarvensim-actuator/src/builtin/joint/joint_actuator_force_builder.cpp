/*
 * Applies the joint actuators on the force list in two parts. The control, bias and stiffness
 * terms become an explicit force, clamped and spread over the joint's degrees of freedom by the
 * gear. The damping term is handed to the implicit damping builder instead, so it is absent from
 * the explicit sum and lies outside its clamp. Both parts resolve an entry through the same tables
 * and read the same parameter records.
 */
#include <ranges>
#include <span>

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator_math.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::query::query;

using tarven_utils::at_checked;

namespace {

/// The joint, parameter record and low actuator of force-list entry `i`.
struct JointActuatorRef {
  // These are references into the tables' storage, valid as long as the underlying vectors are
  // neither resized nor destroyed.
  const low::model::LowActuator& actuator;
  const low::model::LowActuatorParams& params;
  const LowJoint& joint;
};

/// The tables a force-list entry is resolved through, held as spans: a call out of
/// line (a multi-DOF length, a damper row's close) may write memory, for all the
/// compiler knows, and each vector's bounds were loaded again per actuator.
struct JointActuatorTables {
  std::span<const low::model::LowActuator> actuators;
  std::span<const low::model::LowActuatorParams> records;
  std::span<const LowJoint> joints;

  // Actuators and records share the index i, while the joint is found through the actuator's
  // target_index; the three lookups are checked.
  JointActuatorRef resolve(std::uint64_t i) const {
    const auto& actuator = at_checked(actuators, i);
    return {actuator, at_checked(records, i), at_checked(joints, actuator.target_index)};
  }
};

}  // namespace

void JointActuatorForceBuilder::build_explicit_forces(
    const low::model::GroupView& group, const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const {
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  const auto& [data, dof] = query<const low::data::ActuatorData&, const tarvensim_core::data::kinematics::DofKinematics&>(
      std::as_const(ctx.world));
  const JointActuatorTables tables{group.low_actuators, params.params, scene.joints.joints};
  const std::span<const float> dof_pos = dof.dof_pos;
  const std::span<float> forces = ctx.forces;
  for (const std::uint64_t i : group.force_list) {
    const auto ref = tables.resolve(i);
    const float u = data.control_input(ref.actuator, ref.params);
    const float l = actuator_length(ref.joint, dof_pos, ref.params.gear);
    // With gain * u = 10, bias 0, stiffness 4 and l = 0.5 this gives f = 8. Damping is left to
    // build_implicit_damping_forces; adding it here would count it twice.
    float f = ref.params.gain * u + ref.params.bias - ref.params.stiffness * l;
    // The limit applies to f before the gear. A range of ±5 cuts 8 to 5, and a gear of 2 then puts
    // 10 on the joint. Without a range f stays unbounded.
    if (ref.params.forcerange) {
      f = tarven_utils::checked_clamp(f, ref.params.forcerange->lower, ref.params.forcerange->upper);
    }
    const std::uint64_t n = actuated_dof_count(ref.joint);
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint64_t d = ref.joint.dof_vel_start + k;
      // The force is added and not assigned, because several actuators may drive the same degree
      // of freedom. The gear that measures the length also distributes the force.
      at_checked(forces, d) += f * ref.params.gear[k];
    }
  }
}

// Adds one damper per actuator, with its gear as the row and one common coefficient, and not a
// separate damper for each degree of freedom.
void JointActuatorForceBuilder::build_implicit_damping_forces(
    const low::model::GroupView& group,
    tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const {
  using tarvensim_core::pipeline::implicit_damping_force::DampingEntry;
  const auto& params = query<const low::model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(ctx.model.store());
  // A missing matrix becomes an empty span, which is enough for actuators whose damping is given
  // directly, since joint_damping returns before reading it.
  const auto* inertia = std::as_const(ctx.world).try_get<tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce>();
  const std::span<const float> inertia_matrix =
      inertia ? std::span<const float>(inertia->inertia_matrix) : std::span<const float>();
  const JointActuatorTables tables{group.low_actuators, params.params, scene.joints.joints};
  for (const std::uint64_t i : group.force_list) {
    const auto ref = tables.resolve(i);
    const float c = joint_damping(ref.actuator, ref.params, inertia_matrix);
    // A coefficient below the threshold adds no damper at all, unlike in the constraint rows,
    // where it is raised to the threshold.
    if (c < low::model::kDampingThreshold) continue;  // a NaN coefficient still makes its damper
    const std::uint64_t first = ref.joint.dof_vel_start;
    const auto& gear = ref.params.gear;
    // The lambda refers to locals of this loop pass and the view is lazy, so the entries have to
    // be read before the pass ends.
    ctx.builder.add(std::views::iota(std::uint64_t{0}, actuated_dof_count(ref.joint)) |
                        std::views::transform([&](std::uint64_t k) { return DampingEntry{first + k, gear[k]}; }),
                    c);
  }
}

void JointActuatorForceBuilder::build_effective_mass_group(const low::model::GroupView&,
                                                           tarvensim_core::pipeline::union_::UnionContext&) const {}

}  // namespace tarvensim_actuator::builtin::targets::joint
