#pragma once

// The profiler panel's histories: per metric name (in byte order), the newest samples
// drained from the custom-metric queue, at most `capacity` of them.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ui::profiler {

struct MetricSample {
  double value = 0.0;
  std::chrono::steady_clock::time_point time;
};

inline constexpr std::size_t DEFAULT_HISTORY_CAPACITY = 10000;

struct DrawCache {
  std::map<std::string, std::deque<MetricSample>, std::less<>> histories;
  /// The most samples kept per metric.
  std::size_t capacity = DEFAULT_HISTORY_CAPACITY;

  /// Appends `sample` to the history of `name` (made on first sight), dropping the
  /// oldest sample when it already holds `capacity` (a capacity of 0 keeps none).
  void push(std::string_view name, MetricSample sample);
  /// Drops the oldest samples of every history down to `capacity` and gives back the
  /// storage beyond it.
  void resize();
};

}  // namespace render_toolkit::ui::profiler

TARVEN_TYPE_NAME(render_toolkit::ui::profiler::DrawCache, "render_toolkit::ui::profiler::DrawCache");
