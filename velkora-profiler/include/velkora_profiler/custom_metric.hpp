#pragma once

#include <chrono>
#include <string>
#include <utility>

namespace velkora_profiler {

/// One timing sample.
struct CustomMetric {
  /// A sample of `value` under the metric path `name`, stamped now.
  CustomMetric(std::string name, double value)
      : name(std::move(name)), timestamp(std::chrono::steady_clock::now()), value(value) {}

  std::string name;
  std::chrono::steady_clock::time_point timestamp;
  double value;  // milliseconds for scope timings
};

}  // namespace velkora_profiler
