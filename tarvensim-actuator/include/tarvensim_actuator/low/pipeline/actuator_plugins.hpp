#pragma once

// The two plug-ins through which actuators reach the core step. Neither computes a
// force: each hands every actuator group of the model to the handler of its kind.

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"

namespace tarvensim_actuator::low::pipeline {

/// Explicit actuator forces; a group without a handler is skipped silently.
class BuildExplicitActuatorForces final
    : public tarvensim_core::anyset::Storable<BuildExplicitActuatorForces,
                                              tarvensim_core::pipeline::explicit_force::ExplicitForcePlugin> {
public:
  std::string_view name() const override { return "actuator_explicit_force"; }
  /// While actuation is on and the model has actuators (`actuates_any_group`).
  bool is_active(const tarvensim_core::model::Model& model) const override;
  void build_explicit_forces(const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const override;
};

/// Implicit actuator damping and the effective-mass grouping it needs; a group
/// without a handler is skipped with the warning "No runtime handler found for
/// actuator group {}".
class BuildImplicitActuatorDamping final
    : public tarvensim_core::anyset::Storable<
          BuildImplicitActuatorDamping, tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin> {
public:
  std::string_view name() const override { return "actuator_damping"; }
  /// While actuation is on and the model has actuators (`actuates_any_group`).
  bool is_active(const tarvensim_core::model::Model& model) const override;
  void build_implicit_damping_forces(
      tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const override;
  void build_effective_mass_group(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

}  // namespace tarvensim_actuator::low::pipeline

TARVEN_TYPE_NAME(tarvensim_actuator::low::pipeline::BuildExplicitActuatorForces,
                 "tarvensim_actuator::low::pipeline::BuildExplicitActuatorForces");
TARVEN_TYPE_NAME(tarvensim_actuator::low::pipeline::BuildImplicitActuatorDamping,
                 "tarvensim_actuator::low::pipeline::BuildImplicitActuatorDamping");
