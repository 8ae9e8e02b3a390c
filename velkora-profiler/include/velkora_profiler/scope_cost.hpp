#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "velkora_profiler/runtime_state.hpp"

namespace velkora_profiler {

/// Measures one scope: when profiling is on, its end pushes a sample named after
/// the scope whose value is the elapsed time in milliseconds, to the microsecond.
/// With profiling off it costs one flag test and never reads the clock.
class ScopeCost {
public:
  explicit ScopeCost(std::string_view scope) : scope_(scope) {
    if (runtime_state::PROFILER().enabled) start_ = std::chrono::steady_clock::now();
  }
  ~ScopeCost();

  ScopeCost(const ScopeCost&) = delete;
  ScopeCost& operator=(const ScopeCost&) = delete;

private:
  std::string_view scope_;
  std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace velkora_profiler

/// Measures the rest of the enclosing block as the scope `scope`, e.g.
/// VELKORA_SCOPE_COST(sim_step);
#define VELKORA_SCOPE_COST(scope) const ::velkora_profiler::ScopeCost velkora_scope_cost_##scope(#scope)
