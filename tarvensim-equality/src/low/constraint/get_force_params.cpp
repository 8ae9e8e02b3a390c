/*
 * Turns a position error e, a velocity v and a step dt into the ForceParams of one constraint row.
 * The RowForceModel constructor refuses two of the kinds and, for Impedance, precomputes two curve
 * factors that impedance reads later. params then takes a closed form for AccelerationSpring, or
 * scales the impedance at e for the other supported kind. get_force_params builds a fresh
 * RowForceModel per call, so the factors are recomputed each time.
 */
#include "tarvensim_equality/low/constraint/get_force_params.hpp"

#include <cmath>

#include "tarven_utils/fault.hpp"

namespace tarvensim_equality::low::constraint {

namespace {

using tarvensim_core::model::constraint::ConstraintForceKind;
using tarvensim_core::pipeline::constraints::force::ForceParams;

constexpr float kDegenerateSpan = 0.001f;
constexpr float kLinearPower = 1e-6f;

}  // namespace

RowForceModel::RowForceModel(const tarvensim_core::model::constraint::ConstraintForceModel& model) : model_(model) {
  switch (model.kind) {
    case ConstraintForceKind::Hard:
      tarven_utils::fault("not implemented: Hard constraint is not supported");
    case ConstraintForceKind::ForceSpring:
      tarven_utils::fault("not implemented: ForceSpring is not supported yet");
    case ConstraintForceKind::AccelerationSpring:
      return;
    case ConstraintForceKind::Impedance: {
      const float middle = model.params[5], power = model.params[6];
      // These factors make both halves of the curve meet at y = middle. A middle of 0 or 1 with
      // power above 1 makes one of them infinite, but the branch using it is then never reached.
      inverse_low_ = 1.0f / std::pow(middle, power - 1.0f);
      inverse_high_ = 1.0f / std::pow(1.0f - middle, power - 1.0f);
      return;
    }
  }
}

float RowForceModel::impedance(float e) const {
  const auto& p = model_.params;
  const float d0 = p[2], dmax = p[3], width = p[4], middle = p[5], power = p[6];
  // Returning here keeps a tiny width out of the division below and skips the power check, so a
  // constant curve may carry any power.
  if (std::fabs(dmax - d0) < kDegenerateSpan || width < kDegenerateSpan) return (d0 + dmax) * 0.5f;
  const float x = std::fabs(e) / width;
  if (x >= 1.0f) return dmax;
  if (x <= 0.0f) return d0;
  // Written as a negation so that a NaN power faults too.
  if (!(power >= 1.0f)) tarven_utils::fault("assertion failed: self.power >= 1.0");
  float y;
  if (std::fabs(power - 1.0f) < kLinearPower) {
    y = x;
  } else if (x < middle) {
    // With middle 0.5 and power 2 the factor is 2, so x = 0.25 gives y = 0.0625 * 2 = 0.125; d0
    // 0.9 and dmax 0.95 then yield 0.90625.
    y = std::pow(x, power) * inverse_low_;
  } else {
    y = 1.0f - std::pow(1.0f - x, power) * inverse_high_;
  }
  return d0 + (dmax - d0) * y;
}

ForceParams RowForceModel::params(float e, float v, float dt) const {
  const float k = model_.params[0], d = model_.params[1];
  if (model_.kind == ConstraintForceKind::AccelerationSpring) {
    const float kd = k * dt + d;
    return {1.0f + 1.0f / (dt * kd), 0.0f, e * k / kd};
  }
  const float imp = impedance(e);
  // Needs a nonzero dmax. The ratio reaches 1 once |e| is at least width, because impedance then
  // returns dmax itself.
  const float q = imp / model_.params[3];
  const float den = imp + dt * d * q;
  return {(1.0f - imp) / den + 1.0f, 0.0f, (e * dt * k * q * q - v * imp) / den};
}

ForceParams get_force_params(const tarvensim_core::model::constraint::ConstraintForceModel& model, float e, float v,
                             float dt) {
  return RowForceModel(model).params(e, v, dt);
}

}  // namespace tarvensim_equality::low::constraint
