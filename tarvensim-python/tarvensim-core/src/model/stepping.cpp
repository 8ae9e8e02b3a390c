#include "model/stepping.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include "velkora_parallel/homed_rounds.hpp"
#include "velkora_parallel/parallel_for.hpp"
#include "velkora_parallel/slice.hpp"

#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/signal_check.hpp"
#include "binding_kit/signal_wakeup.hpp"
#include "internal/per_world.hpp"
#include "model/round_pacer.hpp"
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
using tarvensim::simulator::UnstableWorlds;
using tarvensim::simulator::UnstableWorldsCollector;
using tarvensim_core::data::InstanceState;
using velkora_parallel::HomedRounds;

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

/// A batch takes its steps as tasks of `HomedRounds` from this many worlds per worker
/// on: with fewer, a world's next round would often go to the worker still at its last
/// one, and the others would find nothing to do.
constexpr std::size_t kWorldsPerWorkerForTasks = 2;

/// A run of rounds ends after about this long, so that its round length follows the
/// host's pace (a slowed machine makes the rounds longer, a signal waiting as long).
constexpr Seconds kLongestRun{0.25};

/// How often a worker looks whether a signal came, during a run of rounds.
constexpr Seconds kLookEvery{2e-3};

/// Whether `n` steps of `view`'s worlds (one at least) are worth letting go of the
/// interpreter lock: more than one world step, or one whose cost is not known to be
/// short: a world with no step recorded (new, reset, or set to a keyframe; its first
/// step may find every contact at once), or whose last step took at least kUnlockedWork.
bool worth_unlocking(const internal::WriteView& view, std::size_t n) {
  if (n > 1 || view.len() > 1) return true;
  const auto* frame = view[0].try_get<tarvensim::plugins::frame::FrameData>();
  return frame == nullptr || frame->step_costs().empty() || Seconds{frame->last_cost} >= kUnlockedWork;
}

/// One step of the one world of `view` on the calling thread, the interpreter lock kept:
/// the world's record when the step left it non-finite. The solve reads the backend
/// variable itself, once in its one step, so no scope is opened for it.
std::expected<void, UnstableWorlds> step_one_world(const tarvensim_core::model::Model& model,
                                                   const internal::WriteView& view) {
  tarvensim::simulator::Stepper stepper(model);
  if (auto stepped = stepper.step(view[0]); !stepped) {
    return std::unexpected(UnstableWorlds{view.index(0), stepped.error(), 0});
  }
  return {};
}

/// Runs the signal handlers, with the interpreter lock taken for it: whether one raised.
/// The handlers may read the resting worlds, not write them.
bool handlers_raised() {
  const HandlersBetweenRounds in_handlers;
  return binding_kit::signal_raised();
}

/// Whether a signal handler raised, running the handlers only when a signal came:
/// between two rounds the lock is not taken back otherwise.
bool handler_raised_between_rounds(binding_kit::SignalWakeup& wakeup) {
  return wakeup.pending() && handlers_raised();
}

/// What ends a run of rounds with the round under way: a signal that came, which one
/// worker at a time looks for every kLookEvery between two tasks (the main thread waits
/// in the pool meanwhile), or the run's time being up.
class RunWatch {
public:
  RunWatch(binding_kit::SignalWakeup& wakeup, Clock::time_point began)
      : wakeup_(wakeup), ends_(began + std::chrono::duration_cast<Clock::duration>(kLongestRun)),
        next_look_(ticks(began + std::chrono::duration_cast<Clock::duration>(kLookEvery))) {}

  /// Between two tasks of a worker: stops `rounds` when a signal came or the time is up.
  void look(HomedRounds& rounds) {
    const Clock::time_point now = Clock::now();
    if (ticks(now) < next_look_.load(std::memory_order_relaxed)) return;
    // One worker at a time reads the pipe; the next sees what the last one read.
    if (looking_.exchange(true, std::memory_order_acquire)) return;
    next_look_.store(ticks(now + std::chrono::duration_cast<Clock::duration>(kLookEvery)), std::memory_order_relaxed);
    if (wakeup_.pending()) signal_came_ = true;
    if (signal_came_ || now >= ends_) rounds.stop();
    looking_.store(false, std::memory_order_release);
  }

  /// Whether a signal came during the run: read once every worker has returned.
  bool signal_came() const { return signal_came_; }

private:
  static Clock::rep ticks(Clock::time_point t) { return t.time_since_epoch().count(); }

  binding_kit::SignalWakeup& wakeup_;
  Clock::time_point ends_;
  std::atomic<Clock::rep> next_look_;
  std::atomic<bool> looking_{false};
  bool signal_came_ = false;
};

/// Whether this thread is taking tasks of a run: a worker that waits for the pieces of
/// a step's solve may take other pool work meanwhile, a worker's share of a run among
/// it, which would then take the run's tasks on top of the step it interrupted, that
/// world's later rounds held until the share is done.
thread_local bool taking_tasks = false;

/// A worker's share of a run of `HomedRounds`: the tasks it takes, `k` steps of one
/// world each, its home's worlds first (the home of its index in the pool, so that a
/// world keeps to one core from run to run), until there are none; with `watch`,
/// looking between two tasks whether the run is to stop. On a thread already taking
/// tasks it takes none and says so in `left`.
void take_tasks(const Run& run, const internal::WriteView& worlds, HomedRounds& rounds, std::size_t k,
                RunWatch* watch, std::atomic<bool>& left) {
  if (taking_tasks) {
    left.store(true, std::memory_order_relaxed);
    return;
  }
  taking_tasks = true;
  const struct Taken {
    ~Taken() { taking_tasks = false; }
  } taken;
  const tarvensim_core::algorithm::impulse_method::SolverBackendScope backend;
  tarvensim::simulator::Stepper stepper(run.model);
  const std::optional<std::size_t> home = tarven_utils::thread_pool::native::thread_pool().current_worker();
  while (std::optional<HomedRounds::Task> task = rounds.next(home)) {
    do {
      const std::size_t index = worlds.index(task->item);
      try {
        if (run.stopped[index] == 0) {
          InstanceState& world = worlds[task->item];
          for (std::size_t j = 0; j < k; ++j) {
            if (auto stepped = stepper.step(world); !stepped) {
              run.unstable.record(index, stepped.error());
              run.stopped[index] = 1;
              break;
            }
          }
        }
      } catch (...) {
        // The call fails: the others end with the round under way.
        rounds.stop();
        throw;
      }
    } while (rounds.finish(*task));
    if (watch != nullptr) watch->look(rounds);
  }
}

/// `rounds` rounds of `k` steps every world as tasks of `HomedRounds`, a home of worlds
/// for every worker of the pool; with `watch`, stopped early as it says. The calling
/// thread takes the tasks shares left by workers that were already taking tasks.
/// Returns the rounds taken.
std::uint32_t run_as_tasks(const Run& run, const internal::WriteView& view, std::uint32_t rounds, std::size_t k,
                           RunWatch* watch) {
  const std::vector<char> workers(tarven_utils::thread_pool::native::thread_pool().num_threads());
  HomedRounds tasks(view.len(), rounds, workers.size());
  std::atomic<bool> left{false};
  velkora_parallel::parallel_for(velkora_parallel::Slice<char>(workers), [&](velkora_parallel::Slice<char>) {
    take_tasks(run, view, tasks, k, watch, left);
  });
  if (left.load(std::memory_order_relaxed)) take_tasks(run, view, tasks, k, watch, left);
  return tasks.rounds_done();
}

/// Whether `view`'s worlds take their steps as tasks of `HomedRounds`.
bool steps_as_tasks(const internal::WriteView& view) {
  // Two workers at least: fewer worlds leave the pool alone.
  if (view.len() < 2 * kWorldsPerWorkerForTasks) return false;
  const std::size_t workers = tarven_utils::thread_pool::native::thread_pool().num_threads();
  return workers > 1 && view.len() >= kWorldsPerWorkerForTasks * workers && view.len() <= HomedRounds::kMaxItems;
}

/// `n` steps in runs of rounds as tasks of `HomedRounds` (see `step_unlocked`), the
/// rounds sized by `RoundPacer` from the last run's pace. When a signal came, its
/// handlers run once the run has stopped; returns the steps every world took when one
/// raised.
std::optional<std::size_t> step_in_runs_of_tasks(const Run& run, const internal::WriteView& view, std::size_t n,
                                                 Seconds known, internal::StepPace& pace) {
  binding_kit::SignalWakeup wakeup;
  std::size_t done = 0;
  bool raised = false;
  const binding_kit::ReleasedLock unlocked;
  while (done < n && !raised) {
    // With no pace known, one round of one step measures it.
    const std::size_t k = std::min(known.count() > 0.0 ? RoundPacer(known).next() : 1, n - done);
    const auto rounds = static_cast<std::uint32_t>(known.count() > 0.0 ? (n - done) / k : 1);
    const auto began = Clock::now();
    RunWatch watch(wakeup, began);
    const std::size_t steps = run_as_tasks(run, view, rounds, k, &watch) * k;
    const Seconds elapsed = Clock::now() - began;
    // Round 0 is always taken: a run stops only after a task.
    known = elapsed / static_cast<double>(steps);
    pace = internal::StepPace{known.count(), view.len()};
    done += steps;
    raised = watch.signal_came() && done < n && handlers_raised();
  }
  if (raised) return done;
  return std::nullopt;
}

/// `n` steps without the interpreter lock; when a signal handler raised, returns the
/// steps every world took (its exception is then set). On the main thread, unless the
/// steps are known to fit in the longest round, the worlds step in rounds (every world k
/// steps per round, k sized by `RoundPacer`) and the signal handlers run between two
/// rounds when a signal came. A batch of many worlds beside the pool's workers takes its
/// steps as tasks of `HomedRounds`, the rounds with no join between them; fewer worlds
/// step in contiguous pieces, one per worker, every round ending in a join. The cell's
/// pace (one step's wall time over the selection) sizes the first round and is left as
/// the last round found it.
std::optional<std::size_t> step_unlocked(const tarvensim_core::model::Model& model, const internal::WriteView& view,
                                         std::size_t num_worlds, std::size_t n, internal::StepPace& pace,
                                         UnstableWorldsCollector& unstable) {
  const Seconds known{pace.worlds == view.len() ? pace.seconds : 0.0};
  const bool in_rounds = n > 1 &&
                         (known.count() == 0.0 || known * static_cast<double>(n) > RoundPacer::kLongestRound) &&
                         binding_kit::runs_signal_handlers();
  const bool as_tasks = steps_as_tasks(view);
  std::vector<std::uint8_t> stopped(in_rounds || as_tasks ? num_worlds : 0, 0);
  const Run run{model, stopped, unstable};
  if (as_tasks && in_rounds) return step_in_runs_of_tasks(run, view, n, known, pace);
  if (as_tasks) {
    const binding_kit::ReleasedLock unlocked;
    const auto began = Clock::now();
    run_as_tasks(run, view, 1, n, nullptr);
    pace = internal::StepPace{Seconds{Clock::now() - began}.count() / static_cast<double>(n), view.len()};
    return std::nullopt;
  }
  RoundPacer pacer(known);
  std::optional<binding_kit::SignalWakeup> wakeup;
  if (in_rounds) wakeup.emplace();
  std::size_t done = 0;
  bool raised = false;
  {
    const binding_kit::ReleasedLock unlocked;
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
  std::expected<void, UnstableWorlds> stepped;
  std::optional<std::size_t> interrupted;
  {
    // Marked as a step even when the lock is kept: no other thread can look then.
    internal::CellWriter writer(cell, internal::WriterUse::Step, &data.indices);
    internal::WriteView view(std::span(writer.worlds()), data.indices);
    const bool steps_any = n != 0 && view.len() != 0;
    if (steps_any && !worth_unlocking(view, n)) {
      stepped = step_one_world(model.model(), view);
    } else if (steps_any) {
      const UnlockedModelUse in_use(model);
      UnstableWorldsCollector unstable;
      interrupted = step_unlocked(model.model(), view, cell.num_worlds(), n, writer.step_pace(), unstable);
      stepped = unstable.result();
    }
  }
  if (interrupted) binding_kit::throw_signal_exception(fmt::format("interrupted after {} of {} steps", *interrupted, n));
  if (!stepped) throw std::runtime_error(stepped.error().message());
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
  const binding_kit::ReleasedLock unlocked;
  internal::for_each_position(pose, view);
}

}  // namespace tarvensim_python::model
