#include "model/world_rounds.hpp"

#include <thread>

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::model {

namespace {

constexpr std::uint64_t kRoundMask = 0xffff'ffffu;
constexpr std::uint64_t kPositionMask = 0x7fff'ffffu;

std::uint64_t packed(std::uint64_t round, std::uint64_t position, std::uint64_t stopped) {
  return stopped | (position << 32) | round;
}

}  // namespace

WorldRounds::WorldRounds(std::size_t worlds, std::uint32_t rounds)
    : worlds_(worlds), rounds_(rounds), finished_(std::make_unique<std::atomic<std::uint32_t>[]>(worlds)) {
  tarven_utils::check(worlds > 0 && worlds <= kMaxWorlds, "worlds > 0 && worlds <= kMaxWorlds");
}

std::optional<WorldRounds::Task> WorldRounds::next() {
  std::uint64_t state = state_.load(std::memory_order_relaxed);
  Task task{};
  for (;;) {
    const std::uint64_t stopped = state & kStopped;
    task.round = static_cast<std::uint32_t>(state & kRoundMask);
    task.position = static_cast<std::size_t>((state >> 32) & kPositionMask);
    if (task.round >= rounds_ || (stopped != 0 && task.position == 0)) return std::nullopt;
    const std::uint64_t after = task.position + 1 == worlds_ ? packed(task.round + 1u, 0, stopped)
                                                             : packed(task.round, task.position + 1, stopped);
    if (state_.compare_exchange_weak(state, after, std::memory_order_relaxed)) break;
  }
  // The task before it was handed out a whole round earlier: this waits only when the
  // worker that took it has been held that long.
  while (finished_[task.position].load(std::memory_order_acquire) != task.round) std::this_thread::yield();
  return task;
}

void WorldRounds::finish(const Task& task) {
  finished_[task.position].store(task.round + 1u, std::memory_order_release);
}

void WorldRounds::stop() { state_.fetch_or(kStopped, std::memory_order_relaxed); }

// Every worker has returned: the next task is the first of a round not begun.
std::uint32_t WorldRounds::rounds_done() const {
  return static_cast<std::uint32_t>(state_.load(std::memory_order_relaxed) & kRoundMask);
}

}  // namespace tarvensim_python::model
