/*
 * Draws the widgets for ambient occlusion and global illumination and carries edits over to the
 * cameras. The two settings functions write straight into the shared VisualConfig and return
 * whether a widget reported a change. On true, draw_screen_space_effects copies the values from
 * the config into the matching component of the entities that have one. The config is therefore
 * the source and the components are copies, written in the same call as the edit and left alone in
 * frames without one.
 */
#include <array>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "app_framework/ecs/query.hpp"
#include "sections.hpp"

namespace tarvenapp::ui::scenes {

namespace {

namespace ecs = app_framework::ecs;
using render_toolkit::ssao::ScreenSpaceAmbientOcclusion;
using render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel;
using render_toolkit::ssgi::ScreenSpaceGlobalIllumination;
using render_toolkit::visual::VisualConfig;

using Quality = ScreenSpaceAmbientOcclusionQualityLevel;
// The text is what the open list shows; the level beside it is what gets compared and stored. The
// closed combo shows the level's own debug_text() instead.
const std::array<std::pair<const char*, Quality>, 4> quality_levels{{{"Low", Quality{Quality::Low{}}},
                                                                     {"Medium", Quality{Quality::Medium{}}},
                                                                     {"High", Quality{Quality::High{}}},
                                                                     {"Ultra", Quality{Quality::Ultra{}}}}};
// Both the combo's entries and the check in resolution_text read this list, so a divisor added
// here is offered and named at once.
constexpr std::array<std::uint32_t, 4> resolution_divisors{1, 2, 4, 8};

/// "1:d" for the divisors offered, "None" for any other.
std::string resolution_text(std::uint32_t divisor) {
  // A divisor of 4 is in the list and gives "1:4"; 3 is not and gives "None".
  for (const std::uint32_t offered : resolution_divisors)
    if (divisor == offered) return fmt::format("1:{}", divisor);
  return "None";
}

/// A label above an integer slider over [min, max].
bool labelled_slider(const char* label, std::uint32_t& value, std::uint32_t min, std::uint32_t max) {
  ImGui::TextUnformatted(label);
  // ImGui hides what follows "##" but still hashes it into the widget id, so labels have to differ
  // within one id scope.
  const std::string id = std::string("##") + label;
  // The clamp flag also holds numbers typed into the slider to [min, max], not just dragged ones.
  return ImGui::SliderScalar(id.c_str(), ImGuiDataType_U32, &value, &min, &max, "%u", ImGuiSliderFlags_AlwaysClamp);
}

/// A label above a float slider over [min, max].
bool labelled_slider(const char* label, float& value, float min, float max) {
  ImGui::TextUnformatted(label);
  return range_slider((std::string("##") + label).c_str(), value, min, max);
}

/// Whether a widget reported a change.
bool ambient_occlusion_settings(VisualConfig& config) {
  if (!config.ssao) {
    ImGui::TextUnformatted("SSAO: Off");
    return false;
  }
  bool changed = labelled_slider("SSAO Thickness", config.ssao_thickness, 0.001f, 10.0f);
  ImGui::TextUnformatted("SSAO Quality");
  // EndCombo may be called only when BeginCombo returned true, hence its place inside the branch.
  if (ImGui::BeginCombo("##ssao_quality", config.ssao_quality.debug_text().c_str())) {
    for (const auto& [name, level] : quality_levels) {
      if (ImGui::Selectable(name, config.ssao_quality == level)) {
        // Clicking the level already in use also counts as a change; the cameras are then
        // rewritten with equal values.
        config.ssao_quality = level;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

/// Whether a widget reported a change.
bool global_illumination_settings(VisualConfig& config) {
  if (!config.ssgi_active) {
    ImGui::TextUnformatted("SSGI: Off");
    return false;
  }
  ScreenSpaceGlobalIllumination& gi = config.ssgi;
  // This line prints the raw value, so a scale of 3 reads "1:3" here while the combo below
  // previews "None".
  ImGui::TextUnformatted(fmt::format("SSGI Resolution 1:{}", gi.resolution_scale).c_str());
  bool changed = false;
  if (ImGui::BeginCombo("##ssgi_resolution", resolution_text(gi.resolution_scale).c_str())) {
    for (const std::uint32_t divisor : resolution_divisors) {
      if (ImGui::Selectable(resolution_text(divisor).c_str(), gi.resolution_scale == divisor)) {
        gi.resolution_scale = divisor;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  // The u and f suffixes pick the integer or the float overload. The |= evaluates its right side
  // even when changed is already true; a short-circuiting || would leave out the sliders after the
  // edited one for that frame.
  changed |= labelled_slider("SSGI Rays", gi.num_ray, 1u, 16u);
  changed |= labelled_slider("SSGI Steps", gi.num_step, 1u, 64u);
  changed |= labelled_slider("SSGI Thickness", gi.thickness, 0.0f, 10.0f);
  changed |= labelled_slider("SSGI Intensity", gi.intensity, 0.0f, 16.0f);
  changed |= labelled_slider("SSGI Denoise Offset", gi.gi_denoise_offset, 0u, 3u);
  changed |= labelled_slider("SSR Steps", gi.r_num_step, 32u, 512u);
  changed |= labelled_slider("SSR Denoise Offset", gi.r_denoise_offset, 0u, 3u);
  return changed;
}

}  // namespace

void draw_screen_space_effects(ecs::World& world, VisualConfig& config) {
  if (ambient_occlusion_settings(config)) {
    for (const ecs::Entity camera : ecs::query<ecs::Entity, ecs::With<ScreenSpaceAmbientOcclusion>>(world).entities()) {
      // The With filter has matched this component on the entity, which is what the unchecked
      // dereference relies on.
      ScreenSpaceAmbientOcclusion& ssao = world.get_mut<ScreenSpaceAmbientOcclusion>(camera)->get_mut();
      ssao.quality_level = config.ssao_quality;
      ssao.constant_object_thickness = config.ssao_thickness;
    }
  }
  if (global_illumination_settings(config)) {
    for (const ecs::Entity camera : ecs::query<ecs::Entity, ecs::With<ScreenSpaceGlobalIllumination>>(world).entities()) {
      ScreenSpaceGlobalIllumination& gi = world.get_mut<ScreenSpaceGlobalIllumination>(camera)->get_mut();
      // The eight settings; target and viewport stay the render world's.
      const ScreenSpaceGlobalIllumination& set = config.ssgi;
      gi.resolution_scale = set.resolution_scale;
      gi.num_ray = set.num_ray;
      gi.num_step = set.num_step;
      gi.thickness = set.thickness;
      gi.intensity = set.intensity;
      gi.gi_denoise_offset = set.gi_denoise_offset;
      gi.r_num_step = set.r_num_step;
      gi.r_denoise_offset = set.r_denoise_offset;
    }
  }
}

}  // namespace tarvenapp::ui::scenes
