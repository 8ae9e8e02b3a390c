#include "model/round_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace tarvensim_python::model {

namespace {

/// Whole steps of `per_step` that fit in the round target, at least 1 (and no more
/// than `limit`, which also stands for "unknown" when per_step is zero).
std::size_t steps_fitting(std::chrono::duration<double> per_step, std::size_t limit) {
  if (per_step.count() <= 0.0) return limit;
  const double fitting = std::floor(RoundPacer::kRoundTarget / per_step);
  return fitting >= static_cast<double>(limit) ? limit : std::max<std::size_t>(1, static_cast<std::size_t>(fitting));
}

}  // namespace

RoundPacer::RoundPacer(std::size_t n, std::chrono::duration<double> step_guess)
    : n_(n), steps_(step_guess.count() > 0.0 ? steps_fitting(step_guess, n) : 1) {}

std::size_t RoundPacer::next() const { return std::min(steps_, n_ - done_); }

void RoundPacer::record(std::size_t steps, std::chrono::duration<double> elapsed) {
  done_ += steps;
  steps_ = steps_fitting(elapsed / static_cast<double>(steps), 2 * steps);
}

}  // namespace tarvensim_python::model
