#pragma once

// The run-time handler of one target kind: how the kind's force-list actuators
// push on the degrees of freedom.

#include <memory>

#include "tarven_utils/any.hpp"
#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_core/pipeline/union/union_context.hpp"

namespace tarvensim_actuator::low::model {

class BuildActuatorForce : public tarven_utils::any::AsAny {
public:
  virtual std::unique_ptr<BuildActuatorForce> clone_box() const = 0;

  /// Adds one damper per damped low actuator of the group.
  virtual void build_implicit_damping_forces(
      const GroupView& group, tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const = 0;
  /// Adds each low actuator's force to the generalized forces.
  virtual void build_explicit_forces(const GroupView& group,
                                     const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const = 0;
  /// Joins the articulations that one low actuator couples.
  virtual void build_effective_mass_group(const GroupView& group,
                                          tarvensim_core::pipeline::union_::UnionContext& ctx) const = 0;
};

/// Gives a concrete handler its clone and typed views.
template <class Derived>
class ActuatorForceHandler : public BuildActuatorForce {
public:
  std::unique_ptr<BuildActuatorForce> clone_box() const final {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  tarven_utils::any::AnyRef as_any() const final {
    return tarven_utils::any::AnyRef::of(static_cast<const Derived&>(*this));
  }
  tarven_utils::any::AnyMut as_any_mut() final { return tarven_utils::any::AnyMut::of(static_cast<Derived&>(*this)); }
};

}  // namespace tarvensim_actuator::low::model
