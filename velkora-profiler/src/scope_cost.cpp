/*
 * Ends a scope measurement by pushing its elapsed time to the shared sample cache.
 */
#include "velkora_profiler/scope_cost.hpp"

#include <string>

#include "velkora_profiler/custom_metrics.hpp"

namespace velkora_profiler {

ScopeCost::~ScopeCost() {
  if (!start_ || !runtime_state::PROFILER().enabled) return;
  using namespace std::chrono;
  // Whole microseconds first, then scaled: 1234.9 µs is cut to 1234 and stored as 1.234.
  const auto micros = duration_cast<microseconds>(steady_clock::now() - *start_).count();
  custom_metrics::enable::get_metrics_cache().force_push(
      CustomMetric(std::string(scope_), static_cast<double>(micros) / 1000.0));
}

}  // namespace velkora_profiler
