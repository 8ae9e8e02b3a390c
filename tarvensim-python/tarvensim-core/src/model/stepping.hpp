#pragma once

// Advancing the worlds of a SceneData: one step, n steps, forward kinematics.

#include <cstddef>

#include "data/scene_data.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::model {

/// One simulation step of every selected world, on the shared pool. When the step
/// leaves worlds with a NaN or an infinity among their DOF positions or velocities,
/// raises RuntimeError "world {} is unstable after step {}: DOF {} is not finite"
/// (the lowest such world's index in the cell, its frame count, its first such DOF)
/// with " and {} more worlds" for the others, after every world has stepped. The
/// unstable worlds keep the state the step left.
void step(const PySceneModel& model, const data::PySceneData& data);

/// `n` steps of every selected world, world by world within each run of worlds.
/// One world runs on the calling thread. Faults with "step count exceeds u32::MAX"
/// for n above 4294967295 before any world is stepped. Each world is checked after
/// each of its steps: one that becomes unstable stops there, the others take all
/// n steps, and the error is raised as by `step`, naming the step at which the
/// world became unstable.
void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n);

/// Recomputes the kinematics of every selected world from its DoF positions.
void forward_kinematic(const PySceneModel& model, const data::PySceneData& data);

}  // namespace tarvensim_python::model
