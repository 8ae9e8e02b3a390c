#pragma once

// Actuators that drive one joint (or the two joints of a floating base) in
// generalized coordinates: f = gain · u + bias − stiffness · l applied along the gear
// on the joint's degrees of freedom, the damping as an implicit damper; actuators
// with a force range and damping become constraint rows instead.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/builder/actuator_target_spec.hpp"
#include "tarvensim_actuator/low/model/build_actuator_force.hpp"
#include "tarvensim_core/anyset/storable.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

class JointActuatorSpec final : public builder::ActuatorTargetSpec {
public:
  low::model::TargetKind target_kind() const override;
  /// The link tree: joint names and the low-level scene.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  std::unique_ptr<tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> constraint_builder() const override;
  std::unique_ptr<low::model::BuildActuatorForce> force_builder() const override;
  /// One low actuator per joint actuator; a floating-base actuator gets a
  /// translation and a rotation low actuator, each only when one of its three gear
  /// components exceeds 0.0001.
  std::expected<builder::SpecBuild, std::string> build_low_actuators(
      std::span<const std::uint64_t> matched, std::span<const velkora_scene_descriptor::actuator::Actuator> actuators,
      const tarvensim_core::model::Model& model) const override;
  /// A floating-base or joint target of any type but adhesion.
  bool matches(const velkora_scene_descriptor::actuator::Actuator& actuator) const override;
  /// Refuses a row whose every gear component on the joint's degrees of freedom is at
  /// most 1e-4 in magnitude.
  std::expected<void, std::string> check_constrained(const low::model::LowActuator& actuator,
                                                     const low::model::LowActuatorParams& params,
                                                     const tarvensim_core::model::Model& model) const override;
};

class JointActuatorForceBuilder final : public low::model::ActuatorForceHandler<JointActuatorForceBuilder> {
public:
  void build_implicit_damping_forces(
      const low::model::GroupView& group,
      tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const override;
  void build_explicit_forces(const low::model::GroupView& group,
                             const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const override;
  /// Nothing: an actuator acts on the degrees of freedom of one joint.
  void build_effective_mass_group(const low::model::GroupView& group,
                                  tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

/// One bounded row per constrained joint actuator, along its gear on the joint's
/// degrees of freedom. With d the damping (at least 1e-6), h the time step:
///
///   compliance R = 1 / (h · d)
///   bias       b = −(gain · u − stiffness · l) / d
///   impulse    λ ∈ [forcerange.lower · h, forcerange.upper · h]
///
/// so the row drives the actuator velocity towards (gain · u − stiffness · l) / d,
/// the speed at which the damper balances the control and spring terms, softened
/// by R = 1 / (h · d): the solved force λ / h is the damped actuator force, clamped.
/// The solved impulses seed the next step's rows.
class JointActuatorConstraint final
    : public tarvensim_core::anyset::Storable<JointActuatorConstraint,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  std::string_view name() const override { return "joint_actuator"; }
  /// While actuation is on and the model has actuators (`actuates_any_group`).
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// Nothing: a row couples the degrees of freedom of one joint.
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
  void post_constraint_solved(
      tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_actuator::builtin::targets::joint

TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::joint::JointActuatorSpec,
                 "tarvensim_actuator::builtin::targets::joint::JointActuatorSpec");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::joint::JointActuatorForceBuilder,
                 "tarvensim_actuator::builtin::targets::joint::JointActuatorForceBuilder");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::joint::JointActuatorConstraint,
                 "tarvensim_actuator::builtin::targets::joint::JointActuatorConstraint");
