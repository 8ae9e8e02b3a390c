#pragma once

// Advancing the worlds of a SceneData: one step, n steps, forward kinematics.
//
// Work of 50 µs or more, or of a cost not yet known, runs without the interpreter lock.
// The cell is then held as a writer marked with the call, so that another thread
// touching the worlds gets "scene data is in use by ... on another thread"
// (RuntimeError), and the model is marked as in use, so that its settings refuse to
// change.

#include <cstddef>

#include "data/scene_data.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::model {

/// One simulation step of every selected world, on the shared pool, without the
/// interpreter lock unless it is one world whose last step took under 50 µs (a world
/// with no step recorded lets the lock go). When the step leaves worlds with a NaN or
/// an infinity among their DOF positions or velocities, raises RuntimeError "world {}
/// is unstable after step {}: DOF {} is not finite" (the lowest such world's index in
/// the cell, its frame count, its first such DOF) with " and {} more worlds" for the
/// others, after every world has stepped. The unstable worlds keep the state the step
/// left.
void step(const PySceneModel& model, const data::PySceneData& data);

/// `n` steps of every selected world without the interpreter lock (for n = 1 as
/// `step` decides). On the main thread, unless the steps are known to fit in one
/// round, the worlds step in rounds: every world takes k steps per round (a batch of
/// at least two worlds a worker gives each worker a home of worlds, whose k steps a
/// round it takes round after round, and the tasks of the home furthest behind when its
/// own would begin a round another has not handed out or is done, with no join between
/// rounds; fewer worlds step world by world within each run of worlds, one world on the
/// calling thread), k sized by
/// `RoundPacer` from the earlier rounds, and the signal handlers run between two
/// rounds; when one raises, the call stops with every world at the same step count
/// and throws it (a bare KeyboardInterrupt says "interrupted after {k} of {n}
/// steps"). A world's results do not depend on the rounds. Faults with "step count
/// exceeds u32::MAX" for n above 4294967295 before any world is stepped. Each world
/// is checked after each of its steps: one that becomes unstable takes no further
/// step, the others go on, and the error is raised as by `step` once all are done
/// (unless a signal's exception is), naming the step at which the world became
/// unstable.
void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n);

/// Recomputes the kinematics of every selected world from its DoF positions; a batch
/// of two or more worlds without the interpreter lock.
void forward_kinematic(const PySceneModel& model, const data::PySceneData& data);

}  // namespace tarvensim_python::model
