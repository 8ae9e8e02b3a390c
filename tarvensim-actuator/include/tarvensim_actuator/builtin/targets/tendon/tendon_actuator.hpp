#pragma once

// Actuators that pull on a fixed tendon. The actuator's scalar force
// F = gain · u + bias − stiffness · L (L the tendon length, F clamped to the force
// range) reaches the degrees of freedom through the tendon's weights scaled by the
// first gear component: generalized force[d] += F · gear₀ · w_d. The damping is an
// implicit damper along the same direction; actuators with a force range and
// damping become constraint rows instead.

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/builder/actuator_target_spec.hpp"
#include "tarvensim_actuator/low/model/build_actuator_force.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_actuator::builtin::targets::tendon {

class TendonActuatorSpec final : public builder::ActuatorTargetSpec {
public:
  low::model::TargetKind target_kind() const override;
  /// The tendon model builder.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  std::unique_ptr<tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> constraint_builder() const override;
  std::unique_ptr<low::model::BuildActuatorForce> force_builder() const override;
  /// One low actuator per actuator, on the named tendon; adds the support module
  /// that gives every world its constraint warm starts.
  std::expected<builder::SpecBuild, std::string> build_low_actuators(
      std::span<const std::uint64_t> matched, std::span<const velkora_scene_descriptor::actuator::Actuator> actuators,
      const tarvensim_core::model::Model& model) const override;
  /// A tendon target of any type but adhesion.
  bool matches(const velkora_scene_descriptor::actuator::Actuator& actuator) const override;
  /// Refuses a row none of whose entries gear₀ · w exceeds 1e-4 in magnitude (a
  /// tendon without nodes included).
  std::expected<void, std::string> check_constrained(const low::model::LowActuator& actuator,
                                                     const low::model::LowActuatorParams& params,
                                                     const tarvensim_core::model::Model& model) const override;
};

class TendonActuatorForceBuilder final : public low::model::ActuatorForceHandler<TendonActuatorForceBuilder> {
public:
  void build_implicit_damping_forces(
      const low::model::GroupView& group,
      tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const override;
  void build_explicit_forces(const low::model::GroupView& group,
                             const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const override;
  /// Puts every articulation one tendon touches in one effective-mass group, so
  /// that its damper lands in a single group.
  void build_effective_mass_group(const low::model::GroupView& group,
                                  tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

/// The warm starts of the tendon actuator rows, one per constrained tendon actuator.
class TendonActuatorConstraintData final
    : public tarvensim_core::anyset::Storable<TendonActuatorConstraintData, tarvensim_core::plugin::AnyData> {
public:
  std::vector<float> impulses;
};

/// Gives every world its `TendonActuatorConstraintData`.
class TendonActuatorSupportModule final
    : public tarvensim_core::anyset::Storable<TendonActuatorSupportModule, tarvensim_core::plugin::Module> {
public:
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;
};

/// One bounded row per constrained tendon actuator along gear₀ · w, with d the
/// damping (at least 1e-6), L the tendon length and h the time step:
///
///   compliance R = 1 / (h · d)
///   bias       b = (stiffness · L − gain · u) / d
///   impulse    λ ∈ [forcerange.lower · h, forcerange.upper · h]
///
/// The solved impulses seed the next step's rows.
class TendonActuatorConstraint final
    : public tarvensim_core::anyset::Storable<TendonActuatorConstraint,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  std::string_view name() const override { return "tendon_actuator"; }
  /// Actuation enabled, a tendon model present and some constrained tendon actuator.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// Puts the articulations each constrained tendon touches in one island.
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
  void post_constraint_solved(
      tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_actuator::builtin::targets::tendon

TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::tendon::TendonActuatorSpec,
                 "tarvensim_actuator::builtin::targets::tendon::TendonActuatorSpec");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::tendon::TendonActuatorForceBuilder,
                 "tarvensim_actuator::builtin::targets::tendon::TendonActuatorForceBuilder");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraintData,
                 "tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraintData");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::tendon::TendonActuatorSupportModule,
                 "tarvensim_actuator::builtin::targets::tendon::TendonActuatorSupportModule");
TARVEN_TYPE_NAME(tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraint,
                 "tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraint");
