#pragma once

// The profiler panel: samples pushed anywhere into the process's custom-metric queue are
// drained every frame the panel is open into per-metric histories (DrawCache) and
// plotted per group of ProfilerConfig in the window "Profiler"; "Profiler Config" picks
// a group's metrics and its value axis.
//
// The plug-in makes the queue (1000000 samples) if nobody has, adds the GUI bridge when
// absent and inserts DrawCache and ProfilerConfig unless the app has them; the panel's
// system runs only when the process's profiler switch (VELKORA_PROFILER) is on. The
// application opens the panel by setting ProfilerConfig::open.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ui::profiler {

/// Samples the custom-metric queue holds before the oldest give way.
inline constexpr std::size_t METRIC_QUEUE_CAPACITY = 1000000;
/// Height of each group's plot, in points.
inline constexpr float PLOT_HEIGHT = 160.0f;

class UiProfilerPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

/// The panel's frame: nothing while closed; otherwise drains the queue into DrawCache
/// and draws both windows. Without a primary GUI context it logs an error and draws
/// nothing.
void profiler_ui_stats(app_framework::ecs::World& world);

/// A value axis label: `decimals` decimals, in scientific notation (1.50e3, 2.0e-5)
/// when `e_notation`. Faults with "Formatting argument out of range" for more than
/// 65535 decimals.
std::string value_axis_label(double value, std::uint32_t decimals, bool e_notation);

}  // namespace render_toolkit::ui::profiler

TARVEN_TYPE_NAME(render_toolkit::ui::profiler::UiProfilerPlugin, "render_toolkit::ui::profiler::UiProfilerPlugin");
