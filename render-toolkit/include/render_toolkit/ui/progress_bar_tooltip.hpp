#pragma once

#include <string>

namespace render_toolkit::ui {

/// The hover help of an interactive DraggableProgressBar: how to use it, the value to
/// 3 decimals and the range to 2.
std::string progress_bar_tooltip(float value, float min, float max);

}  // namespace render_toolkit::ui
