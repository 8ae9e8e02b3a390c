#include "model/round_pacer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvensim_python::model {

namespace {

/// Whole steps of `per_step` in `round`.
double steps_in(std::chrono::duration<double> round, std::chrono::duration<double> per_step) {
  return std::floor(round / per_step);
}

/// The steps of a round at `per_step`: those that fit in the round target, or up to
/// kStepsInARow if that many fit in the longest round; from 1 to `limit` (the limit
/// also when per_step is zero).
std::size_t round_steps(std::chrono::duration<double> per_step, std::size_t limit) {
  if (per_step.count() <= 0.0) return limit;
  const double in_a_row = std::min(static_cast<double>(RoundPacer::kStepsInARow),
                                   steps_in(RoundPacer::kLongestRound, per_step));
  const double steps = std::max({1.0, steps_in(RoundPacer::kRoundTarget, per_step), in_a_row});
  return steps >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(steps);
}

}  // namespace

RoundPacer::RoundPacer(std::chrono::duration<double> step_guess)
    : steps_(step_guess.count() > 0.0 ? round_steps(step_guess, std::numeric_limits<std::uint32_t>::max()) : 1) {}

void RoundPacer::record(std::size_t steps, std::chrono::duration<double> elapsed) {
  steps_ = round_steps(elapsed / static_cast<double>(steps), 2 * steps);
}

}  // namespace tarvensim_python::model
