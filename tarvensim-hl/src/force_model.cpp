/*
 * Converts the descriptor's constraint force models into the engine's form. Both public overloads
 * visit their variant with the same Convert visitor, so scene models and overrides with the same
 * alternative come out alike.
 */
#include "force_model.hpp"

namespace tarvensim_hl::detail {

namespace force = velkora_scene_descriptor::force;
using Engine = tarvensim_core::model::constraint::ConstraintForceModel;

namespace {

// The values are passed by position, the spring's two first and then the curve's five, so their
// order has to match the engine's factory.
Engine impedance_model(const force::StiffnessDamping& spring, const force::Impedance& curve) {
  return Engine::impedance(spring.k, spring.d, curve.d0, curve.dmax, curve.width, curve.middle, curve.power);
}

// Serves two variants, so an alternative added to either one needs an overload here before the
// code compiles.
struct Convert {
  Engine operator()(const force::Hard& m) const { return Engine::hard(m.bounciness, m.erp); }
  Engine operator()(const force::ForceSpring& m) const { return Engine::force_spring(m.value.k, m.value.d); }
  Engine operator()(const force::AccelerationSpring& m) const {
    return Engine::acceleration_spring(m.value.k, m.value.d);
  }
  Engine operator()(const force::ImpedanceModel& m) const { return impedance_model(m.value.spring, m.value.impedance); }
  Engine operator()(const velkora_scene_descriptor::physics::ImpedanceOverride& m) const {
    // Spring and curve fall back separately: an override that sets only the curve keeps its curve
    // and takes the default spring.
    return impedance_model(m.spring.value_or(force::StiffnessDamping{}), m.impedance.value_or(force::Impedance{}));
  }
};

}  // namespace

Engine to_engine_force_model(const force::ConstraintForceModel& model) {
  // The cast to the base variant is by reference, so nothing is copied before the visit.
  return std::visit(Convert{}, static_cast<const force::ConstraintForceModel::variant&>(model));
}

Engine to_engine_force_model(const velkora_scene_descriptor::physics::ForceOverride& model) {
  return std::visit(Convert{}, static_cast<const velkora_scene_descriptor::physics::ForceOverride::variant&>(model));
}

}  // namespace tarvensim_hl::detail
