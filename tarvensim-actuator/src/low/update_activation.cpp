/*
 * Advances the activation state of actuators with dynamics by one time step. Two pipeline stages
 * share advance, one for records with actearly set and one for the rest, so an actuator is
 * advanced by one of them and not by both.
 */
#include "tarvensim_actuator/low/activation/update_activation.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_actuator::low::activation {

void update_activation(data::ActivationState& state, const ActivationInput& input) {
  float a = state.act;
  const float u = input.ctrl;
  const float tau = input.dynprm[0];
  switch (state.kind) {
    case model::kDynIntegrator:
      a = a + input.dt * u;
      break;
    case model::kDynFilter:
      // An explicit step: from 0 towards 1 with dt 0.01 and tau 0.1 it reaches 0.1. It overshoots
      // the control once dt exceeds tau.
      a = a + input.dt * (u - a) / tau;
      break;
    case model::kDynFilterExact:
      // The exact solution for a control held constant over the step gives about 0.095 for the
      // same numbers and cannot overshoot.
      a = a + (u - a) * (1.0f - std::exp(-input.dt / tau));
      break;
    default:
      // Returns before the clamp, so a state without dynamics is left untouched.
      return;
  }
  if (input.actrange) a = tarven_utils::checked_clamp(a, input.actrange->lower, input.actrange->upper);
  state.act = a;
}

namespace {

/// Advances the activations of the actuators whose `actearly` equals `early`; a
/// floating-base actuator's low actuators share the activation of its first one.
void advance(tarvensim_core::pipeline::StepContext ctx, bool early) {
  using namespace tarvensim_core::query;
  auto& data = query<data::ActuatorData&>(ctx.world);
  const auto& params = query<const model::LowActuatorMutableParamsSet&>(ctx.model.store(), ctx.world);
  const auto& [low, apparent, options] =
      query<const model::LowActuatorModel&, const apparent::ApparentActuatorSet&,
            const tarvensim_core::model::options::Options&>(ctx.model.store());
  for (const apparent::ApparentActuator& actuator : apparent.actuators) {
    // Without low actuators, low_start refers to no record of this actuator.
    if (actuator.low_count == 0) continue;
    const std::uint64_t i = actuator.low_start;
    if (i >= params.params.size() || i >= low.low_actuators.size()) {
      tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", params.params.size(), i));
    }
    const model::LowActuatorParams& record = params.params[i];
    // The record decides whether and when to advance, while state.kind decides how.
    if (record.dyntype == model::kDynNone || record.actearly != early) continue;
    const std::uint64_t c = low.low_actuators[i].ctrl_index;
    // The index is used for both arrays, so both sizes are tested.
    if (c >= data.activations.size() || c >= data.ctrls.size()) {
      tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", data.ctrls.size(), c));
    }
    // The values are matched by position: range, time step, control, dynamics parameters. A change
    // in the order of ActivationInput's fields has to be repeated here.
    update_activation(data.activations[c], {record.actrange, options.timestep, data.ctrls[c], record.dynprm});
  }
}

}  // namespace

void UpdateActivationEarly::run(const tarvensim_core::pipeline::StepContext& ctx) const { advance(ctx, true); }

void UpdateActivation::run(const tarvensim_core::pipeline::StepContext& ctx) const { advance(ctx, false); }

}  // namespace tarvensim_actuator::low::activation
