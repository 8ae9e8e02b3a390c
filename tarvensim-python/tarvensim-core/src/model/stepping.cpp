#include "model/stepping.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include "binding_kit/signal_check.hpp"
#include "binding_kit/signal_wakeup.hpp"
#include "internal/per_world.hpp"
#include "model/round_pacer.hpp"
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

/// A run counts its steps in 32 bits.
void check_step_count(std::size_t n) {
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (n > kMax) throw py::value_error(fmt::format("n must be <= {}, got {}", kMax, n));
}

/// The worlds of a call, and which of them an earlier round left non-finite (indexed by
/// world index in the cell; empty when the call steps in one go, with no round after).
struct Run {
  const tarvensim_core::model::Model& model;
  std::span<std::uint8_t> stopped;
  UnstableWorldsCollector& unstable;
};

/// The leaf of a call or of one of its rounds: every world of the piece takes `k` steps
/// before the next. A world a step leaves non-finite is recorded (and marked stopped for
/// the later rounds) and takes no further step.
void step_worlds(const Run& run, const internal::WriteView& worlds, std::size_t k) {
  // The solver backend variable is read once for the piece, not once per step.
  const tarvensim_core::algorithm::impulse_method::SolverBackendScope backend;
  tarvensim::simulator::Stepper stepper(run.model);
  const bool in_rounds = !run.stopped.empty();
  for (std::size_t p = 0; p < worlds.len(); ++p) {
    const std::size_t index = worlds.index(p);
    if (in_rounds && run.stopped[index] != 0) continue;
    InstanceState& world = worlds[p];
    for (std::size_t j = 0; j < k; ++j) {
      if (auto stepped = stepper.step(world); !stepped) {
        run.unstable.record(index, stepped.error());
        if (in_rounds) run.stopped[index] = 1;
        break;
      }
    }
  }
}

/// Whether the work is worth letting go of the interpreter lock: more than one world
/// step, or one whose last step took at least kUnlockedWork.
bool worth_unlocking(const internal::WriteView& view, std::size_t n) {
  if (n == 0 || view.len() == 0) return false;
  if (n > 1 || view.len() > 1) return true;
  const auto* frame = view[0].try_get<tarvensim::plugins::frame::FrameData>();
  return frame != nullptr && Seconds{frame->last_cost} >= kUnlockedWork;
}

/// Whether a signal handler raised, running the handlers (with the interpreter lock
/// taken for it) only when a signal came: between two rounds the lock is not taken
/// back otherwise. The handlers may read the resting worlds, not write them.
bool handler_raised_between_rounds(binding_kit::SignalWakeup& wakeup) {
  if (!wakeup.pending()) return false;
  const HandlersBetweenRounds in_handlers;
  return binding_kit::signal_raised();
}

/// `n` steps without the interpreter lock; when a signal handler raised, returns the
/// steps every world took (its exception is then set). On the main thread, unless the
/// steps are known to fit in the longest round, the worlds step in rounds (every world k
/// steps per round, k sized by `RoundPacer`) and the signal handlers run between two
/// rounds when a signal came. The cell's pace (one step's wall time over the selection)
/// sizes the first round and is left as the last round found it.
std::optional<std::size_t> step_unlocked(const tarvensim_core::model::Model& model, const internal::WriteView& view,
                                         std::size_t num_worlds, std::size_t n, internal::StepPace& pace,
                                         UnstableWorldsCollector& unstable) {
  const Seconds known{pace.worlds == view.len() ? pace.seconds : 0.0};
  const bool in_rounds = n > 1 &&
                         (known.count() == 0.0 || known * static_cast<double>(n) > RoundPacer::kLongestRound) &&
                         binding_kit::runs_signal_handlers();
  std::vector<std::uint8_t> stopped(in_rounds ? num_worlds : 0, 0);
  const Run run{model, stopped, unstable};
  RoundPacer pacer(known);
  std::optional<binding_kit::SignalWakeup> wakeup;
  if (in_rounds) wakeup.emplace();
  std::size_t done = 0;
  bool raised = false;
  {
    const py::gil_scoped_release unlocked;
    while (done < n && !raised) {
      const std::size_t k = in_rounds ? std::min(pacer.next(), n - done) : n;
      const auto began = Clock::now();
      velkora_parallel::parallel_for(view, [&](internal::WriteView piece) { step_worlds(run, piece, k); });
      const Seconds elapsed = Clock::now() - began;
      pacer.record(k, elapsed);
      pace = internal::StepPace{elapsed.count() / static_cast<double>(k), view.len()};
      done += k;
      raised = done < n && handler_raised_between_rounds(*wakeup);
    }
  }
  if (raised) return done;
  return std::nullopt;
}

/// `n` steps of every selected world on the shared pool; unstable worlds become
/// RuntimeError once every world is done.
void run_steps(const PySceneModel& model, const data::PySceneData& data, std::size_t n) {
  require_same_model(model, data.model_uid);
  check_step_count(n);
  model.inertia_memory().require(data.num_selected());
  // The caller's SceneData holds the cell for the whole call, on this thread.
  internal::SceneDataCell& cell = *data.cell;
  UnstableWorldsCollector unstable;
  std::optional<std::size_t> interrupted;
  {
    // Marked as a step even when the lock is kept: no other thread can look then.
    internal::CellWriter writer(cell, internal::WriterUse::Step, &data.indices);
    internal::WriteView view(std::span(writer.worlds()), data.indices);
    if (!worth_unlocking(view, n)) {
      const Run run{model.model(), {}, unstable};
      velkora_parallel::parallel_for(view, [&](internal::WriteView piece) { step_worlds(run, piece, n); });
    } else {
      const UnlockedModelUse in_use(model);
      interrupted = step_unlocked(model.model(), view, cell.num_worlds(), n, writer.step_pace(), unstable);
    }
  }
  if (interrupted) binding_kit::throw_signal_exception(fmt::format("interrupted after {} of {} steps", *interrupted, n));
  if (auto result = unstable.result(); !result) throw std::runtime_error(result.error().message());
}

}  // namespace

void step(const PySceneModel& model, const data::PySceneData& data) { run_steps(model, data, 1); }

void step_n(const PySceneModel& model, const data::PySceneData& data, std::size_t n) { run_steps(model, data, n); }

void forward_kinematic(const PySceneModel& model, const data::PySceneData& data) {
  require_same_model(model, data.model_uid);
  const auto& compiled = model.model();
  const auto pose = [&compiled](InstanceState& world) { tarvensim::simulator::forward_kinematic(compiled, world); };
  internal::CellWriter writer(*data.cell, internal::WriterUse::ForwardKinematic);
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
