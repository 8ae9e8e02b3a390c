#pragma once

// How many steps each world takes in the next round of a long `step_n`, so that a
// round lasts about `kRoundTarget` and the call looks for a pending signal that often.

#include <chrono>
#include <cstddef>

namespace tarvensim_python::model {

class RoundPacer {
public:
  /// A round's aim: short beside the 50 ms within which a signal is answered, long
  /// beside the cost of a round (a wake-up of the pool and a look at the signals).
  static constexpr std::chrono::duration<double> kRoundTarget{0.01};

  /// `n` steps to share out, with a guess of one step's wall time over the whole
  /// selection (zero when nothing is known: the first round then takes one step).
  RoundPacer(std::size_t n, std::chrono::duration<double> step_guess);

  std::size_t done() const { return done_; }
  bool finished() const { return done_ == n_; }

  /// The steps of the next round: at least 1, at most what remains.
  std::size_t next() const;

  /// Records that a round of `steps` steps took `elapsed`, and sizes the next one
  /// from it: kRoundTarget over the time per step, at most twice this round's.
  void record(std::size_t steps, std::chrono::duration<double> elapsed);

private:
  std::size_t n_;
  std::size_t done_ = 0;
  std::size_t steps_;
};

}  // namespace tarvensim_python::model
