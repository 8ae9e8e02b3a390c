#pragma once

// The order in which the workers of a batch `step_n` take its worlds' steps: rounds of
// k steps a world, the k steps of one world one task, handed out one at a time, round
// by round, to whichever worker asks. A worker slowed by the host then holds up no
// join: the others take the tasks it would have had, and start the next round while
// the last tasks of this one finish. A world's task handed out while the worker of its
// last one is still at it goes to that worker, which takes it next: no worker waits
// for another. Asked to stop, the run ends with the round under way, every world
// having taken the same steps.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tarvensim_python::model {

class WorldRounds {
public:
  /// One world's steps of one round: `position` among the run's worlds.
  struct Task {
    std::uint32_t round;
    std::size_t position;
  };

  /// The most worlds a run takes (positions are counted in 31 bits).
  static constexpr std::size_t kMaxWorlds = (std::size_t{1} << 31) - 1;

  /// `worlds` worlds (1 to kMaxWorlds) over `rounds` rounds.
  WorldRounds(std::size_t worlds, std::uint32_t rounds);

  /// The next task for the calling worker, whose world no other worker holds; none
  /// when the run is over or stopped. Any thread.
  std::optional<Task> next();

  /// Marks `task`, from `next` or from this, as done. When the same world's next
  /// round was handed out meanwhile, `task` becomes it and the caller, still holding
  /// the world, takes it next (true).
  bool finish(Task& task);

  /// Ends the run with the round under way: the tasks of later rounds are not handed
  /// out. Any thread.
  void stop();

  /// The rounds the run took, once every worker has returned from it.
  std::uint32_t rounds_done() const;

private:
  /// `state_` holds the next task: its round in the low 32 bits, its position in the
  /// next 31, and whether the run is stopped in the top bit.
  static constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;

  std::size_t worlds_;
  std::uint32_t rounds_;
  std::atomic<std::uint64_t> state_{0};
  /// Per world, the rounds handed out (high 32 bits) and finished (low 32 bits): a
  /// worker holds the world while the first is ahead.
  std::unique_ptr<std::atomic<std::uint64_t>[]> progress_;
};

}  // namespace tarvensim_python::model
