#include "model/world_rounds.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::model {

namespace {

constexpr std::uint64_t kLow = 0xffff'ffffu;
constexpr std::uint64_t kPositionMask = 0x7fff'ffffu;
constexpr std::uint64_t kHandedOut = std::uint64_t{1} << 32;

std::uint64_t packed(std::uint64_t round, std::uint64_t position, std::uint64_t stopped) {
  return stopped | (position << 32) | round;
}

}  // namespace

WorldRounds::WorldRounds(std::size_t worlds, std::uint32_t rounds)
    : worlds_(worlds), rounds_(rounds), progress_(std::make_unique<std::atomic<std::uint64_t>[]>(worlds)) {
  tarven_utils::check(worlds > 0 && worlds <= kMaxWorlds, "worlds > 0 && worlds <= kMaxWorlds");
}

std::optional<WorldRounds::Task> WorldRounds::next() {
  std::uint64_t state = state_.load(std::memory_order_relaxed);
  for (;;) {
    const std::uint64_t stopped = state & kStopped;
    Task task{static_cast<std::uint32_t>(state & kLow), static_cast<std::size_t>((state >> 32) & kPositionMask)};
    if (task.round >= rounds_ || (stopped != 0 && task.position == 0)) return std::nullopt;
    const std::uint64_t after = task.position + 1 == worlds_ ? packed(task.round + 1u, 0, stopped)
                                                             : packed(task.round, task.position + 1, stopped);
    if (!state_.compare_exchange_weak(state, after, std::memory_order_relaxed)) continue;
    // Its world's last round finished (nobody holds the world): this worker takes it;
    // otherwise the holder will.
    const std::uint64_t before = progress_[task.position].fetch_add(kHandedOut, std::memory_order_acquire);
    if ((before >> 32) == (before & kLow)) return task;
    state = state_.load(std::memory_order_relaxed);
  }
}

bool WorldRounds::finish(Task& task) {
  const std::uint64_t before = progress_[task.position].fetch_add(1, std::memory_order_acq_rel);
  // The world's rounds handed out beyond the one just finished.
  if ((before >> 32) == (before & kLow) + 1u) return false;
  ++task.round;
  return true;
}

void WorldRounds::stop() { state_.fetch_or(kStopped, std::memory_order_relaxed); }

// Every worker has returned: the next task is the first of a round not begun.
std::uint32_t WorldRounds::rounds_done() const {
  return static_cast<std::uint32_t>(state_.load(std::memory_order_relaxed) & kLow);
}

}  // namespace tarvensim_python::model
