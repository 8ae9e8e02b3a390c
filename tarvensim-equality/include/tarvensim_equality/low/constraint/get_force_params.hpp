#pragma once

// Row force parameters of a bilateral (equality) row from a soft-constraint model.

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/pipeline/constraints/force/force_params.hpp"

namespace tarvensim_equality::low::constraint {

/// A force model prepared for the rows of one constraint: the impedance curve's
/// exponent terms 1 / middle^(power − 1) and 1 / (1 − middle)^(power − 1) are
/// computed once. Only `AccelerationSpring` and `Impedance` models have equality
/// rows; the others fault when prepared ("not implemented: Hard constraint is not
/// supported", "not implemented: ForceSpring is not supported yet").
class RowForceModel {
public:
  explicit RowForceModel(const tarvensim_core::model::constraint::ConstraintForceModel& model);

  /// The impedance at position error e (Impedance models only):
  ///   a degenerate curve (|dmax − d0| < 0.001 or width < 0.001): (d0 + dmax) / 2;
  ///   otherwise, with x = |e| / width: d0 for x ≤ 0, dmax for x ≥ 1, else
  ///   d0 + (dmax − d0)·y with y = x (power within 1e-6 of 1), x^p / middle^(p−1)
  ///   below `middle`, 1 − (1 − x)^p / (1 − middle)^(p−1) from it. A power below 1
  ///   reaching the curve faults ("assertion failed: self.power >= 1.0").
  float impedance(float e) const;

  /// Parameters of a row with position error e and velocity v at time step dt:
  ///   AccelerationSpring (k, d): bias = e·k / (k·dt + d), diag_scale = 1 + 1 / (dt·(k·dt + d));
  ///   Impedance (k, d, curve):   with imp = impedance(e), q = imp / dmax and
  ///                              den = imp + dt·d·q: bias = (e·dt·k·q² − v·imp) / den,
  ///                              diag_scale = (1 − imp) / den + 1.
  /// The compliance is always 0.
  tarvensim_core::pipeline::constraints::force::ForceParams params(float e, float v, float dt) const;

private:
  tarvensim_core::model::constraint::ConstraintForceModel model_;
  float inverse_low_ = 1.0f;
  float inverse_high_ = 1.0f;
};

/// `RowForceModel(model).params(e, v, dt)`.
tarvensim_core::pipeline::constraints::force::ForceParams get_force_params(
    const tarvensim_core::model::constraint::ConstraintForceModel& model, float e, float v, float dt);

}  // namespace tarvensim_equality::low::constraint
