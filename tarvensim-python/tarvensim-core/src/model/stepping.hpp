#pragma once

// Advancing the worlds of a SceneData: one step, n steps, forward kinematics.

#include <cstddef>

#include "data/scene_data.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::model {

/// One simulation step of every selected world, on the shared pool.
void step(const PySceneModel& model, const data::PySceneData& data);

/// `n` steps of every selected world, world by world within each run of worlds.
/// One world runs on the calling thread. Faults with "step count exceeds u32::MAX"
/// for n above 4294967295 before any world is stepped.
void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n);

/// Recomputes the kinematics of every selected world from its DoF positions.
void forward_kinematic(const PySceneModel& model, const data::PySceneData& data);

}  // namespace tarvensim_python::model
