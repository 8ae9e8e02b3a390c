#include "model/stepping.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "tarven_utils/fault.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

namespace tarvensim_python::model {

namespace {

using tarvensim::simulator::UnstableWorldsCollector;
using tarvensim_core::data::InstanceState;

void check_step_count(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) tarven_utils::fault("step count exceeds u32::MAX");
}

/// The leaf of `step_n`: every world of the run takes all its steps before the
/// next. A world a step leaves non-finite is recorded and takes no further step.
void step_worlds(const tarvensim_core::model::Model& model, const internal::WriteView& worlds, std::size_t n,
                 UnstableWorldsCollector& unstable) {
  // The solver backend variable is read once for the run, not once per step.
  const tarvensim_core::algorithm::impulse_method::SolverBackendScope backend;
  tarvensim::simulator::Stepper stepper(model);
  for (std::size_t p = 0; p < worlds.len(); ++p) {
    InstanceState& world = worlds[p];
    for (std::size_t k = 0; k < n; ++k) {
      if (auto stepped = stepper.step(world); !stepped) {
        unstable.record(worlds.index(p), stepped.error());
        break;
      }
    }
  }
}

/// `n` steps of every selected world on the shared pool; unstable worlds become
/// RuntimeError once every world is done.
void run_steps(const PySceneModel& model, const data::PySceneData& data, std::size_t n) {
  require_same_model(model, data.model_uid);
  check_step_count(n);
  const auto& compiled = model.model();
  UnstableWorldsCollector unstable;
  {
    internal::CellWriter writer(*data.cell);
    internal::WriteView view(std::span(writer.worlds()), data.indices);
    velkora_parallel::parallel_for(view, [&](internal::WriteView run) { step_worlds(compiled, run, n, unstable); });
  }
  if (auto result = unstable.result(); !result) throw std::runtime_error(result.error().message());
}

}  // namespace

void step(const PySceneModel& model, const data::PySceneData& data) { run_steps(model, data, 1); }

void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n) { run_steps(model, data, n); }

void forward_kinematic(const PySceneModel& model, const data::PySceneData& data) {
  require_same_model(model, data.model_uid);
  const auto& compiled = model.model();
  data.for_each_world_mut(
      [&compiled](InstanceState& world) { tarvensim::simulator::forward_kinematic(compiled, world); });
}

}  // namespace tarvensim_python::model
