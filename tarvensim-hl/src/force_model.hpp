#pragma once

// The scene descriptor's constraint force models in the engine's tagged form.

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "velkora_scene_descriptor/force/constraint_force_model.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace tarvensim_hl::detail {

tarvensim_core::model::constraint::ConstraintForceModel to_engine_force_model(
    const velkora_scene_descriptor::force::ConstraintForceModel& model);

/// An impedance override without its spring or curve takes the record defaults.
tarvensim_core::model::constraint::ConstraintForceModel to_engine_force_model(
    const velkora_scene_descriptor::physics::ForceOverride& model);

}  // namespace tarvensim_hl::detail
