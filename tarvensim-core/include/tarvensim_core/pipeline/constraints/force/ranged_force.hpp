#pragma once

#include <utility>

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/pipeline/constraints/force/force_params.hpp"

namespace tarvensim_core::pipeline::constraints::force {

/// The row parameters of a bounded constraint row with position error e,
/// velocity v and time step h under the soft-constraint model `model`:
///
///   Hard (b, erp)             diag_scale 1, compliance 0, bias e·erp/h, bounciness b
///   ForceSpring (k, c)        diag_scale 1, compliance 1/(c h), bias e k/c
///   AccelerationSpring (k, c) diag_scale 1 + 1/(c h), bias e k/c
///   Impedance (k, c, d0, dmax, width, middle, power)
///                             impedance d(|e|) on the curve, r = d/dmax, D = d + h c r:
///                             diag_scale 1 + (1 − d)/D, bias (e h k r² − v d)/D
///                             (the AccelerationSpring result when the curve is flat at 0)
///
/// With `damping_clamp` the damping of the acceleration models is raised to at
/// least ½ h k − 2/h. The row is ordinary (kind 0) with impulse bounds `bounds`.
/// An impedance curve with power below 1 faults with "assertion failed: self.power >= 1.0".
UnilateralForceParams ranged_force(const model::constraint::ConstraintForceModel& model, std::pair<float, float> bounds,
                                   bool damping_clamp, float position_error, float velocity, float timestep);

}  // namespace tarvensim_core::pipeline::constraints::force
