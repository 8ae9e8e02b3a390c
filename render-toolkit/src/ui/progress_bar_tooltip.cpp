/*
 * Formats a value bar's help text; 0.5 in 0 to 1 ends with "Current: 0.500" and "Range: [0.00,
 * 1.00]".
 */
#include "render_toolkit/ui/progress_bar_tooltip.hpp"

#include <fmt/format.h>

namespace render_toolkit::ui {

std::string progress_bar_tooltip(float value, float min, float max) {
  return fmt::format(
      "Drag to change value\nDouble-click to edit text\nEnter to save, any other exit cancels\nCurrent: {:.3f}\n"
      "Range: [{:.2f}, {:.2f}]",
      value, min, max);
}

}  // namespace render_toolkit::ui
