/*
 * Edits the start and end view distances in the config and spreads the resulting margins over the
 * world. Drawing touches the config alone; apply_visibility_ranges is a separate step that takes
 * the margins from there.
 */
#include "app_framework/ecs/query.hpp"
#include "sections.hpp"
#include "tarvenapp/ui/scenes/view_distances.hpp"

namespace tarvenapp::ui::scenes {

namespace {

// The two ranges meet at 5, so a start set by its slider cannot pass an end set by the other.
constexpr float start_view_min = 0.01f, start_view_max = 5.0f;
constexpr float end_view_min = 5.0f, end_view_max = 200.0f;

}  // namespace

bool draw_view_distances(render_toolkit::visual::VisualConfig& config) {
  bool changed = false;
  if (config.start_view) {
    ImGui::TextUnformatted("Start View");
    // The slider edits the far edge of the pair; the near edge is derived from it again below.
    float start = config.start_view->second;
    changed |= range_slider("##start_view", start, start_view_min, start_view_max);
    config.start_view = fade_over_one_unit(start);
  }
  ImGui::TextUnformatted("End View");
  float end = config.end_view.second;
  changed |= range_slider("##end_view", end, end_view_min, end_view_max);
  config.end_view = fade_over_one_unit(end);
  return changed;
}

void apply_visibility_ranges(app_framework::ecs::World& world, const render_toolkit::visual::VisualConfig& config) {
  namespace ecs = app_framework::ecs;
  using app_framework::mesh::VisibilityRange;
  // Built once before the loop, so all matching entities receive the same margins.
  const VisibilityRange range = visibility_range_of(config);
  for (const ecs::Entity entity : ecs::query<ecs::Entity, ecs::With<VisibilityRange>>(world).entities())
    world.get_mut<VisibilityRange>(entity)->get_mut() = range;
}

}  // namespace tarvenapp::ui::scenes
