#pragma once

// The step count at which every world of a call stops, shared by the workers that
// step the call's runs of worlds in rounds of their own pace.
//
// A run claims each round before it steps it, and the line remembers the furthest
// count any claim reached. Stopping lowers the limit to that count: no world has
// gone or will go past it, and runs behind it step on up to it, so every world ends
// at the same whole step count. So that the runs behind never have far to go, a run
// may not claim more than `lead` steps beyond the slowest run that has started: it
// waits for that run instead (the slowest run itself never waits, so the runs cannot
// all wait).

#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tarvensim_python::model {

class StopLine {
public:
  explicit StopLine(std::size_t n) : limit_(n) {}

  /// A run starting: its handle for `claim`.
  std::size_t join();

  /// The step count run `run` steps to from `done` in a round of at most `steps`
  /// steps: no further than the limit nor `lead` beyond the slowest started run
  /// (waiting until it may go on), and `done` itself once the limit is reached,
  /// which ends the run.
  std::size_t claim(std::size_t run, std::size_t done, std::size_t steps, std::size_t lead);

  /// Stops every run at the furthest count claimed so far.
  void stop();

  /// The count every world reached once all runs have ended.
  std::size_t limit() const;

private:
  std::size_t slowest() const;

  mutable std::mutex mutex_;
  std::condition_variable moved_;
  std::size_t limit_;
  std::size_t furthest_ = 0;
  /// The count each started run has stepped all its worlds to.
  std::vector<std::size_t> done_;
};

}  // namespace tarvensim_python::model
