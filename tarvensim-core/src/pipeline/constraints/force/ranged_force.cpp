#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"

#include <cmath>

#include "pipeline/constraints/force/impedance_curve.hpp"

namespace tarvensim_core::pipeline::constraints::force {

using model::constraint::ConstraintForceKind;
using model::constraint::ConstraintForceModel;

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
  if (model.kind == ConstraintForceKind::AccelerationSpring || curve.is_flat_at_zero()) {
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
