#pragma once

// Activation dynamics: each actuator with a dynamics type keeps an activation a
// that follows its control u over time (τ = dynprm[0], h the time step):
//
//   Integrator    a ← a + h · u
//   Filter        a ← a + h · (u − a) / τ
//   FilterExact   a ← a + (u − a) · (1 − exp(−h / τ))
//
// then a is clamped to the activation range when there is one. `UpdateActivationEarly`
// advances the actuators marked `actearly` before the step's forces are built;
// `UpdateActivation` the others after the constraints are built, so their new
// activation acts from the next step on.

#include <array>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_actuator::low::activation {

struct ActivationInput {
  model::OptionalRange actrange;
  float dt = 0.0f;
  float ctrl = 0.0f;
  std::array<float, 10> dynprm{};
};

/// Advances one activation by one time step; kind 0 changes nothing. An inverted or
/// NaN activation range faults.
void update_activation(data::ActivationState& state, const ActivationInput& input);

struct UpdateActivationEarly {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

struct UpdateActivation {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

}  // namespace tarvensim_actuator::low::activation

TARVEN_TYPE_NAME(tarvensim_actuator::low::activation::UpdateActivationEarly,
                 "tarvensim_actuator::low::activation::UpdateActivationEarly");
TARVEN_TYPE_NAME(tarvensim_actuator::low::activation::UpdateActivation,
                 "tarvensim_actuator::low::activation::UpdateActivation");
