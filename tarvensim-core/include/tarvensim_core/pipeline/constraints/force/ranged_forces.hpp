#pragma once

#include <span>
#include <utility>

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/pipeline/constraints/force/force_params.hpp"

namespace tarvensim_core::pipeline::constraints::force {

/// One row's arguments to `ranged_forces`.
struct RangedForceRow {
  const model::constraint::ConstraintForceModel* model = nullptr;
  float position_error = 0.0f;
  float velocity = 0.0f;
};

/// `ranged_force` of many rows that share their bounds, damping clamp and time step:
/// params[i] = ranged_force(*rows[i].model, bounds, damping_clamp, rows[i].position_error,
/// rows[i].velocity, timestep), to the bit. The rows on an impedance curve are formed
/// eight at a time, a step of the formula for all of them before the next, so that
/// their divisions and `powf` calls, each row's a chain of its own, run side by side.
/// Faults as `ranged_force` does, and with "ranged_forces: N rows, M parameters" when
/// the two lengths differ.
void ranged_forces(std::span<const RangedForceRow> rows, std::pair<float, float> bounds, bool damping_clamp,
                   float timestep, std::span<UnilateralForceParams> params);

}  // namespace tarvensim_core::pipeline::constraints::force
