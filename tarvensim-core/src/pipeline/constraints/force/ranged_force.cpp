#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"

#include <cmath>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace tarvensim_core::pipeline::constraints::force {

namespace {

using model::constraint::ConstraintForceKind;
using model::constraint::ConstraintForceModel;

/// The impedance curve of an `Impedance` model, coefficients 2 … 6.
struct ImpedanceCurve {
  float d0, dmax, width, middle, power;

  explicit ImpedanceCurve(const ConstraintForceModel& model)
      : d0(model.params[2]),
        dmax(model.params[3]),
        width(model.params[4]),
        middle(model.params[5]),
        power(model.params[6]) {}

  /// m = min(|dmax − d0|, width): below 0.001 the curve is flat.
  float span() const { return tarven_utils::fmin(std::fabs(dmax - d0), width); }

  /// base^(power − 1). At the usual power 2 the exponent is 1 and std::pow(base, 1)
  /// is base to the bit (base¹ is a float, and powf errs by less than one unit in
  /// the last place; checked over every float), so the call, one of the two a row
  /// makes, is skipped.
  float power_less_one(float base) const {
    const float exponent = power - 1.0f;
    return exponent == 1.0f ? base : std::pow(base, exponent);
  }

  /// d(|e|): d0 at 0, dmax from `width` on; in between the power curve
  ///   y = x                                     (power 1)
  ///   y = x^p / middle^(p−1)                    (x < middle)
  ///   y = 1 − (1 − x)^p / (1 − middle)^(p−1)    (x ≥ middle)
  /// with x = |e| / width, d = d0 + y (dmax − d0).
  float impedance(float position_error) const {
    if (span() < 0.001f) return (d0 + dmax) / 2.0f;
    const float x = std::fabs(position_error) / width;
    if (x >= 1.0f) return dmax;
    if (x <= 0.0f) return d0;
    if (power < 1.0f) tarven_utils::fault("assertion failed: self.power >= 1.0");
    float y = 0.0f;
    if (std::fabs(power - 1.0f) < 1e-6f) {
      y = x;
    } else if (x < middle) {
      y = std::pow(x, power) / power_less_one(middle);
    } else {
      y = 1.0f - std::pow(1.0f - x, power) / power_less_one(1.0f - middle);
    }
    return d0 + y * (dmax - d0);
  }
};

/// c raised to ½ h k − 2/h, the damping below which the implicit step of an
/// acceleration spring would overshoot.
float clamped_damping(float k, float c, float h) { return tarven_utils::fmax(c, 0.5f * h * k - 2.0f / h); }

}  // namespace

UnilateralForceParams ranged_force(const ConstraintForceModel& model, std::pair<float, float> bounds,
                                   bool damping_clamp, float position_error, float velocity, float timestep) {
  const float e = position_error;
  const float h = timestep;
  const float k = model.params[0];
  float c = model.params[1];
  UnilateralForceParams params;
  params.lower = bounds.first;
  params.upper = bounds.second;
  params.compliance = 0.0f;
  params.diag_scale = 1.0f;

  switch (model.kind) {
    case ConstraintForceKind::Hard:
      params.bounciness = model.params[0];
      params.bias = e * model.params[1] / h;
      return params;
    case ConstraintForceKind::ForceSpring:
      params.compliance = 1.0f / (c * h);
      params.bias = e * k / c;
      return params;
    case ConstraintForceKind::AccelerationSpring:
    case ConstraintForceKind::Impedance:
      break;
  }
  if (damping_clamp) c = clamped_damping(k, c, h);
  const ImpedanceCurve curve(model);
  const bool flat_at_zero = curve.span() < 0.001f && std::fabs(curve.d0) < 0.001f;
  if (model.kind == ConstraintForceKind::AccelerationSpring || flat_at_zero) {
    params.diag_scale = 1.0f + 1.0f / (c * h);
    params.bias = e * k / c;
    return params;
  }
  const float d = curve.impedance(e);
  const float r = d / curve.dmax;
  const float big_d = d + h * c * r;
  params.diag_scale = 1.0f + (1.0f - d) / big_d;
  params.bias = (e * h * k * (r * r) - velocity * d) / big_d;
  return params;
}

}  // namespace tarvensim_core::pipeline::constraints::force
