#pragma once

// What the profiler panel shows: the plot groups the application set up (edited here,
// never added or removed), the metric-name filter of the config window, which group
// that window edits, and whether the panel is open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ui::profiler {

/// The most decimals of a value axis the config window offers.
inline constexpr std::uint32_t MAX_AXIS_DECIMALS = 10;

struct GroupConfig {
  /// The group's toggle button and plot title.
  std::string name;
  /// The metrics plotted, in byte order.
  std::set<std::string, std::less<>> metrics;
  /// Decimals of the value axis labels.
  std::uint32_t decimals = 2;
  /// Value axis labels in scientific notation.
  bool e_notation = false;
  /// The plot is hidden.
  bool collapsed = false;
};

struct ProfilerConfig {
  /// The group whose config window is open.
  std::optional<std::size_t> config_target;
  std::vector<GroupConfig> groups;
  /// Substring (case-sensitive) the config window's metric names must contain.
  std::string filter;
  /// The profiler window is shown.
  bool open = false;
};

}  // namespace render_toolkit::ui::profiler

TARVEN_TYPE_NAME(render_toolkit::ui::profiler::ProfilerConfig, "render_toolkit::ui::profiler::ProfilerConfig");
