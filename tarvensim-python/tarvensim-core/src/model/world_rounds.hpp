#pragma once

// The order in which the workers of a batch `step_n` take its worlds' steps: rounds of
// k steps a world, the k steps of one world one task, handed out one at a time, round
// by round, to whichever worker asks. A worker slowed by the host then holds up no
// join: the others take the tasks it would have had, and start the next round while
// the last tasks of this one finish. Asked to stop, the run ends with the round under
// way, every world having taken the same steps.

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

  /// `worlds` worlds (at most kMaxWorlds) over `rounds` rounds.
  WorldRounds(std::size_t worlds, std::uint32_t rounds);

  /// The next task, once the same world's task of the round before has finished (a
  /// worker may wait here for the one that took it); none when the run is over or
  /// stopped. Any thread.
  std::optional<Task> next();

  /// Marks `task`, taken by `next`, as done: its world's state is then the next round's.
  void finish(const Task& task);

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
  /// Per world, the rounds it has finished.
  std::unique_ptr<std::atomic<std::uint32_t>[]> finished_;
};

}  // namespace tarvensim_python::model
