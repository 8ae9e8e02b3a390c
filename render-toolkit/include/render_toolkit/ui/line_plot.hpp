#pragma once

// A small line-plot widget: a title, a frame with five labelled ticks on each axis, one
// polyline per series in a colour of its own, and a legend in the top left corner. The
// view is fitted to the data every frame.

#include <imgui.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace render_toolkit::ui {

struct PlotPoint {
  double x = 0.0, y = 0.0;
};

struct PlotLine {
  std::string name;
  std::vector<PlotPoint> points;
};

struct PlotAxisLabels {
  std::function<std::string(double)> x;
  std::function<std::string(double)> y;
};

/// The view of `lines`: the smallest box holding every point, widened to a unit span
/// around a single value (and to [0, 1] without points).
struct PlotBounds {
  double x_min = 0.0, x_max = 1.0, y_min = 0.0, y_max = 1.0;
};
PlotBounds fit_plot_bounds(std::span<const PlotLine> lines);

/// Draws the plot as one item `height` points tall over the available width.
void line_plot(std::string_view title, std::span<const PlotLine> lines, const PlotAxisLabels& labels, float height);

}  // namespace render_toolkit::ui
