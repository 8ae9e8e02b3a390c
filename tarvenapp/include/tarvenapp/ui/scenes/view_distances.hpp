#pragma once

// The near and far view distances as the scenes panel stores them: every distance fades
// over one unit, and every mesh's visibility range follows the stored pairs.

#include <utility>

#include "app_framework/mesh/mesh_instance.hpp"
#include "render_toolkit/visual/visual_config.hpp"

namespace tarvenapp::ui::scenes {

/// The start margin meshes take when no start view is set.
inline constexpr std::pair<float, float> no_start_view_margin{0.01f, 0.01f};

/// The (from, to) pair a view distance `to` is stored as: (max(to − 1, 0), to).
std::pair<float, float> fade_over_one_unit(float to);

/// The range every mesh takes from `config`: the start view's pair (or
/// `no_start_view_margin` without one) and the end view's pair.
app_framework::mesh::VisibilityRange visibility_range_of(const render_toolkit::visual::VisualConfig& config);

}  // namespace tarvenapp::ui::scenes
