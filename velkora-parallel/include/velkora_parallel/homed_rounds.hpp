#pragma once

// The order in which the workers of a pool take a run of rounds over many items (the
// worlds of a batch): a round is one task per item, and an item's tasks run one after
// another, round by round.
//
// The items are split into homes, one contiguous run of items per worker, and a worker
// takes its own home's tasks, round after round, so that an item's data stays in the
// caches of one core. A worker whose home may not go on takes the tasks of the home
// furthest behind: a worker the host holds up holds up no one, the others take its
// home's tasks. A home begins a round only once every home has handed out its tasks of
// the round before, so that the rounds under way are one, as when one order handed out
// every task. An item's task handed out while the
// worker of its last round is still at it goes to that worker, which takes it next: no
// worker waits for another. A task taken while an earlier round of its item is still
// being handed out (its taker held up between taking and counting it) runs that round
// first, in its place. Asked to stop, the run ends with the round under way, every item
// having taken the same rounds.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace velkora_parallel {

class HomedRounds {
public:
  /// One item's task of one round.
  struct Task {
    std::uint32_t round;
    std::size_t item;
  };

  /// The most items a run takes (an item's place in its home is counted in 32 bits).
  static constexpr std::size_t kMaxItems = std::size_t{0xffff'ffffu};

  /// `items` items (1 to kMaxItems) over `rounds` rounds, in `homes` homes (at least
  /// one; no more than the items), home h holding the items from h·items/homes on.
  HomedRounds(std::size_t items, std::uint32_t rounds, std::size_t homes);

  /// The next task for a worker whose home is `home` (taken modulo the homes; none for
  /// a thread with no home), whose item no other worker holds; none when the run is
  /// over or stopped. Any thread.
  std::optional<Task> next(std::optional<std::size_t> home);

  /// Marks `task`, from `next` or from this, as done. When the same item's next round
  /// was handed out meanwhile, `task` becomes it and the caller, still holding the
  /// item, takes it next (true).
  bool finish(Task& task);

  /// Ends the run with the round under way: no home begins a later one. Any thread.
  void stop();

  /// The rounds the run took, once every worker has returned from it.
  std::uint32_t rounds_done() const;

private:
  /// A home's items and its next task: its round in the high 32 bits and its place
  /// among the home's items in the low 32, so that a home further behind has the
  /// smaller value. Each home on a cache line of its own: its worker writes it at
  /// every task.
  struct alignas(64) Home {
    std::atomic<std::uint64_t> next{0};
    std::size_t first = 0;
    std::size_t size = 0;
  };

  /// A home whose next task may be handed out, with that task's packed value.
  struct Pick {
    Home* home;
    std::uint64_t next;
  };

  /// The calling worker's own home when it may go on, else the home furthest behind
  /// that has a task; none when no home has one.
  std::optional<Pick> pick(std::optional<std::size_t> home) const;
  /// Whether a home whose next task is `next` has it to hand out, `begun` being
  /// `begun_` as last read.
  bool has_task(std::uint64_t next, std::uint64_t begun) const;
  /// Whether every home has handed out its tasks of round `round` − 1 (true for round 0).
  bool all_handed_out_round_before(std::uint32_t round) const;
  /// Counts `item`'s tasks up to round `round` as handed out: the round the calling
  /// worker runs the item from, or none when another worker holds the item (and runs
  /// them after its own) or took this round over.
  std::optional<std::uint32_t> hand_out(std::size_t item, std::uint32_t round);
  /// Counts `round` as begun; false (nothing changed) when the run is stopped and the
  /// round is not one already begun.
  bool begin(std::uint32_t round);

  /// `begun_`'s top bit: the run is stopped.
  static constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;

  std::uint32_t rounds_;
  std::size_t num_homes_;
  std::unique_ptr<Home[]> homes_;
  /// The rounds begun in any home (the highest begun + 1), and whether the run is
  /// stopped in the top bit: once it is, no home begins a round beyond them.
  std::atomic<std::uint64_t> begun_{0};
  /// Per item, the rounds counted as handed out (high 32 bits) and finished (low 32
  /// bits): a worker holds the item while the first is ahead.
  std::unique_ptr<std::atomic<std::uint64_t>[]> progress_;
};

}  // namespace velkora_parallel
