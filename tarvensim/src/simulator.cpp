/*
 * Advances a world by running the model's step graph, then counts and times the frame and looks
 * for non-finite joint values. Stepper holds the pooled scratch data and the pipelines for
 * repeated steps, while the free step function builds one for a single call. forward_kinematic
 * runs just the kinematics graph and does no counting, timing or checking itself.
 */
#include "tarvensim/simulator.hpp"

#include <chrono>

#include "tarven_utils/cycle_clock.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "velkora_profiler/scope_cost.hpp"

namespace tarvensim::simulator {

using tarvensim_core::data::PipelineData;
using tarvensim_core::query::query;
using tarvensim_hl::pipeline::Pipelines;
using plugins::frame::FrameData;

// scratch_ is taken from pools_, so the class must declare pools_ first: members are initialised
// in declaration order, whatever the order here.
Stepper::Stepper(const tarvensim_core::model::Model& model)
    : model_(model),
      pools_(tarven_utils::mem::MEM_POOL()),
      scratch_(PipelineData::take(pools_, model)),
      pipelines_(query<const Pipelines&>(model.store())),
      joints_(query<const tarvensim_core::model::scene::LowPhyScene&>(model.store()).joints) {}

std::expected<void, UnstableWorld> Stepper::step(tarvensim_core::data::InstanceState& state) {
  VELKORA_SCOPE_COST(sim_step);
  FrameData* started = state.try_get_mut<FrameData>();
  if (started == nullptr) {
    state.insert(FrameData{});
    started = state.try_get_mut<FrameData>();
  }
  started->step_start = tarven_utils::cycle_clock::now();
  pipelines_.step_graph.run({model_, state, scratch_.get()}, pools_);
  // The graph's stages may add or drop records of the world: look it up again.
  FrameData& frame = *state.try_get_mut<FrameData>();
  frame.frame += 1;
  // If the start time is gone after the run, the frame is still counted but adds no cost sample.
  if (const auto start = frame.step_start) {
    frame.step_start.reset();
    const auto elapsed = tarven_utils::cycle_clock::now() - *start;
    // Whole seconds and the remainder are converted separately and then added: 1.5 s becomes 1 +
    // 0.5.
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    frame.update_frame_cost(static_cast<float>(secs.count()) + static_cast<float>(nanos.count()) / 1e9f);
  }
  const auto& dofs = query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
  // Runs after the frame is counted, so the error carries the number of the step that failed. The
  // world is not rolled back and keeps the non-finite values.
  if (const auto dof = first_non_finite_dof(joints_, dofs)) return std::unexpected(UnstableWorld{frame.frame, *dof});
  return {};
}

std::expected<void, UnstableWorld> step(const tarvensim_core::model::Model& model,
                                        tarvensim_core::data::InstanceState& state) {
  // Takes scratch data anew on each call; a loop does better to keep one Stepper.
  return Stepper(model).step(state);
}

void forward_kinematic(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& state) {
  // The holder must outlive the run below, because `data` refers to what it holds.
  auto scratch = PipelineData::take(tarven_utils::mem::MEM_POOL(), model);
  PipelineData& data = scratch.get();
  const auto& pipelines = query<const Pipelines&>(model.store());
  pipelines.forward_kinematics_graph.run({model, state, data});
}

}  // namespace tarvensim::simulator
