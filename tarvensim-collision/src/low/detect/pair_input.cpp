/*
 * Times a scope in whole microseconds and pushes the result as a profiler metric.
 */
#include "tarvensim_collision/low/detect/pair_input.hpp"

#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarvensim_collision::low::detect {

DetectorScope::DetectorScope() : timing_(velkora_profiler::runtime_state::PROFILER().enabled) {
  // start_ is set only when the profiler is enabled at construction, and push_elapsed reads it
  // unchecked, so timing_ must be true there.
  if (timing_) start_ = std::chrono::steady_clock::now();
}

void DetectorScope::push_elapsed() {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  velkora_profiler::custom_metrics::enable::get_metrics_cache().force_push(
      velkora_profiler::CustomMetric("collision_detector", static_cast<double>(micros)));
  timing_ = false;
}

}  // namespace tarvensim_collision::low::detect
