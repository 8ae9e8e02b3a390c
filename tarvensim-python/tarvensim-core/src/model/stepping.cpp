#include "model/stepping.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include "binding_kit/signal_check.hpp"
#include "internal/per_world.hpp"
#include "model/round_pacer.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using tarvensim::simulator::UnstableWorldsCollector;
using tarvensim_core::data::InstanceState;

/// Below this much stepping work a call keeps the interpreter lock: no other thread
/// waits noticeably for it, and Python threads calling `step` in a loop gain nothing
/// from letting it go (handing the lock from thread to thread costs about as much),
/// while a busy Python thread that takes the lock meanwhile keeps it for up to the
/// interpreter's switch interval (5 ms), stalling the stepping thread.
constexpr Seconds kUnlockedWork{50e-6};

void check_step_count(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) tarven_utils::fault("step count exceeds u32::MAX");
}

/// The worlds of one call, and which of them an earlier round left non-finite
/// (indexed by world index in the cell; empty when the call has a single round).
struct Round {
  const tarvensim_core::model::Model& model;
  std::span<std::uint8_t> stopped;
  UnstableWorldsCollector& unstable;
};

/// The leaf of a round: every world of the run takes `k` steps before the next. A
/// world a step leaves non-finite is recorded and takes no further step.
void step_worlds(const Round& round, const internal::WriteView& worlds, std::size_t k) {
  // The solver backend variable is read once for the run, not once per step.
  const tarvensim_core::algorithm::impulse_method::SolverBackendScope backend;
  tarvensim::simulator::Stepper stepper(round.model);
  for (std::size_t p = 0; p < worlds.len(); ++p) {
    const std::size_t index = worlds.index(p);
    if (!round.stopped.empty() && round.stopped[index] != 0) continue;
    InstanceState& world = worlds[p];
    for (std::size_t j = 0; j < k; ++j) {
      if (auto stepped = stepper.step(world); !stepped) {
        round.unstable.record(index, stepped.error());
        if (!round.stopped.empty()) round.stopped[index] = 1;
        break;
      }
    }
  }
}

void step_round(const Round& round, const internal::WriteView& view, std::size_t k) {
  velkora_parallel::parallel_for(view, [&](internal::WriteView run) { step_worlds(round, run, k); });
}

/// The wall time of one step of the whole selection, guessed from the last step of
/// its first world (zero before any step): the worlds are shared among the pool's
/// workers, or run on the calling thread alone.
Seconds step_guess(const internal::WriteView& view) {
  const auto* frame = view[0].try_get<tarvensim::plugins::frame::FrameData>();
  if (frame == nullptr) return Seconds{0};
  const std::size_t workers = view.len() < 2 ? 1 : tarven_utils::thread_pool::native::thread_pool().num_threads();
  return Seconds{frame->last_cost} * static_cast<double>((view.len() + workers - 1) / workers);
}

/// Whether the work is worth letting go of the interpreter lock: more than one world
/// step, or one whose last step took at least kUnlockedWork.
bool worth_unlocking(const internal::WriteView& view, std::size_t n) {
  if (n == 0 || view.len() == 0) return false;
  if (n > 1 || view.len() > 1) return true;
  const auto* frame = view[0].try_get<tarvensim::plugins::frame::FrameData>();
  return frame != nullptr && Seconds{frame->last_cost} >= kUnlockedWork;
}

/// Steps in rounds without the interpreter lock until all `n` are done or, between
/// two rounds, a signal handler raises; returns the steps every world then took.
std::size_t step_in_rounds(const Round& round, const internal::WriteView& view, std::size_t n, bool check_signals) {
  RoundPacer pacer(n, step_guess(view));
  const py::gil_scoped_release unlocked;
  while (!pacer.finished()) {
    const std::size_t k = pacer.next();
    const auto began = Clock::now();
    step_round(round, view, k);
    pacer.record(k, Clock::now() - began);
    if (check_signals && !pacer.finished() && binding_kit::signal_raised()) break;
  }
  return pacer.done();
}

/// `n` steps of every selected world on the shared pool; unstable worlds become
/// RuntimeError once every world is done.
void run_steps(const PySceneModel& model, const data::PySceneData& data, std::size_t n) {
  require_same_model(model, data.model_uid);
  check_step_count(n);
  const std::shared_ptr<internal::SceneDataCell> cell = data.cell;
  UnstableWorldsCollector unstable;
  std::size_t done = n;
  {
    // Marked as a step even when the lock is kept: no other thread can look then.
    internal::CellWriter writer(*cell, internal::WriterUse::Step);
    internal::WriteView view(std::span(writer.worlds()), data.indices);
    if (!worth_unlocking(view, n)) {
      step_round(Round{model.model(), {}, unstable}, view, n);
    } else {
      const UnlockedModelUse in_use(model);
      const bool check_signals = n > 1 && binding_kit::runs_signal_handlers();
      std::vector<std::uint8_t> stopped(n > 1 ? cell->num_worlds() : 0);
      done = step_in_rounds(Round{model.model(), stopped, unstable}, view, n, check_signals);
    }
  }
  if (done < n) binding_kit::throw_signal_exception(fmt::format("interrupted after {} of {} steps", done, n));
  if (auto result = unstable.result(); !result) throw std::runtime_error(result.error().message());
}

}  // namespace

void step(const PySceneModel& model, const data::PySceneData& data) { run_steps(model, data, 1); }

void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n) { run_steps(model, data, n); }

void forward_kinematic(const PySceneModel& model, const data::PySceneData& data) {
  require_same_model(model, data.model_uid);
  const auto& compiled = model.model();
  const auto pose = [&compiled](InstanceState& world) { tarvensim::simulator::forward_kinematic(compiled, world); };
  const std::shared_ptr<internal::SceneDataCell> cell = data.cell;
  internal::CellWriter writer(*cell, internal::WriterUse::ForwardKinematic);
  internal::WriteView view(std::span(writer.worlds()), data.indices);
  // One world takes microseconds: it keeps the lock.
  if (view.len() < 2) {
    internal::for_each_position(pose, view);
    return;
  }
  const UnlockedModelUse in_use(model);
  const py::gil_scoped_release unlocked;
  internal::for_each_position(pose, view);
}

}  // namespace tarvensim_python::model
