/*
 * Derives fade margins from a view distance and a visibility range from the config.
 */
#include "tarvenapp/ui/scenes/view_distances.hpp"

#include "tarven_utils/float_ops.hpp"

namespace tarvenapp::ui::scenes {

// 5.0 gives {4.0, 5.0}; 0.01 gives {0.0, 0.01}, as the near edge stops at zero.
std::pair<float, float> fade_over_one_unit(float to) { return {tarven_utils::fmax(to - 1.0f, 0.0f), to}; }

app_framework::mesh::VisibilityRange visibility_range_of(const render_toolkit::visual::VisualConfig& config) {
  return app_framework::mesh::VisibilityRange{config.start_view.value_or(no_start_view_margin), config.end_view};
}

}  // namespace tarvenapp::ui::scenes
