#pragma once

// The two entry points that advance or pose one simulated world.

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim::simulator {

/// One time step of `state` through the model's step graph, with the calling
/// thread's pooled scratch. Counts the frame and records the step's wall-clock cost
/// in the world's `FrameData` (created on first use), and reports the "sim_step"
/// metric while the profiler is on. A model without `Pipelines` faults.
void step(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& state);

/// Recomputes the kinematic quantities of `state` from its joint positions through
/// the model's forward-kinematics graph; touches no `FrameData` and no profiler.
void forward_kinematic(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& state);

}  // namespace tarvensim::simulator
