#pragma once

// How many steps each world of a run takes in the next round of a long `step_n`:
// rounds are where a call can stop, so they are short, but a world's state stays in
// the core's caches over consecutive steps, so a world takes several steps in a row.

#include <chrono>
#include <cstddef>

namespace tarvensim_python::model {

class RoundPacer {
public:
  /// A round's aim: short beside the 50 ms within which a call answers a signal,
  /// long beside the cost of a round.
  static constexpr std::chrono::duration<double> kRoundTarget{0.01};
  /// Rounds take at least this many steps (1024 humanoids stepped in rounds of one
  /// step per world went about 40 % slower than in rounds of ten; 128 humanoids, whose
  /// rounds of twenty fit in the longest round, went a median 8 % faster in rounds of
  /// twenty than of ten, over 18 alternating runs on a loaded machine: each round ends
  /// in a join of all workers and takes every world's state back into a core's caches)...
  static constexpr std::size_t kStepsInARow = 20;
  /// ... as long as they fit in this.
  static constexpr std::chrono::duration<double> kLongestRound{0.04};

  /// `step_guess`: one step's wall time over the run (zero when nothing is known:
  /// the first round then takes one step).
  explicit RoundPacer(std::chrono::duration<double> step_guess);

  /// The steps of the next round: at least 1.
  std::size_t next() const { return steps_; }

  /// Records that a round of `steps` steps took `elapsed`, and sizes the next one
  /// from it, at most twice this round's.
  void record(std::size_t steps, std::chrono::duration<double> elapsed);

private:
  std::size_t steps_;
};

}  // namespace tarvensim_python::model
