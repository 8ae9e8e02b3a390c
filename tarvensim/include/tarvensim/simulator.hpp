#pragma once

// The two entry points that advance or pose one simulated world.

#include <expected>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"

namespace tarvensim::simulator {

/// Steps worlds of one model one after another on the calling thread, as `step`
/// does, with the thread's pooled scratch taken once for all of them (and given
/// back when the stepper goes), the step graph looked up once and the thread's
/// pools handed to every run of the graph: a run of steps pays none of them per
/// step. A model without `Pipelines` or without a `LowPhyScene` faults on
/// construction.
class Stepper {
public:
  explicit Stepper(const tarvensim_core::model::Model& model);

  /// One time step of `state`; see `step`.
  std::expected<void, UnstableWorld> step(tarvensim_core::data::InstanceState& state);

private:
  const tarvensim_core::model::Model& model_;
  /// The constructing thread's pools, on which it steps.
  tarven_utils::mem::object::ObjectPoolsCell& pools_;
  tarven_utils::mem::object::Guard<tarvensim_core::data::PipelineData> scratch_;
  const tarvensim_hl::pipeline::Pipelines& pipelines_;
  const tarvensim_core::model::joint::JointSet& joints_;
};

/// One time step of `state` through the model's step graph, with the calling
/// thread's pooled scratch. Counts the frame and records the step's wall-clock cost
/// in the world's `FrameData` (created on first use), and reports the "sim_step"
/// metric while the profiler is on. A step that leaves a DOF position or velocity
/// NaN or infinite returns the frame and that DOF as its error; the state stays as
/// the step left it. A model without `Pipelines` faults.
std::expected<void, UnstableWorld> step(const tarvensim_core::model::Model& model,
                                        tarvensim_core::data::InstanceState& state);

/// Recomputes the kinematic quantities of `state` from its joint positions through
/// the model's forward-kinematics graph; touches no `FrameData` and no profiler.
void forward_kinematic(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& state);

}  // namespace tarvensim::simulator
