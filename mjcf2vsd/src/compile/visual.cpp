/*
 * Merges the MJCF visual sections and maps them to the scene's render settings plus the initial
 * free camera. Values left out get defaults, and the global illumination settings are brought into
 * their supported ranges by ssgi_settings. Nothing here can fail: an unsuitable value is adjusted,
 * not reported.
 */
#include "mjcf2vsd/compile/visual.hpp"

#include <algorithm>

#include "mjcf_parser/elements/merge.hpp"

namespace mjcf2vsd::compile::visual {

namespace visuals = velkora_scene_descriptor::visuals;
namespace model = mjcf_parser::model;

namespace {

/// The renderer supports power-of-two resolution divisors up to 8; anything else
/// falls back to half resolution. Counts and strengths are kept within what the
/// passes are built for.
visuals::SsgiSettings ssgi_settings(const model::Ssgi& ssgi) {
  // A divisor of 4 is kept, while 0, 3 or 16 becomes 2.
  const auto scale = ssgi.resolution_scale;
  // Out-of-range numbers move to the nearest bound: a ray_count of 0 becomes 1 and 40 becomes 16.
  // The denoise offsets are unsigned, so they need an upper bound only.
  return visuals::SsgiSettings{
      .active = ssgi.active,
      .resolution_scale = (scale == 1 || scale == 2 || scale == 4 || scale == 8) ? scale : 2u,
      .ray_count = std::clamp(ssgi.ray_count, 1u, 16u),
      .step_count = std::clamp(ssgi.step_count, 1u, 64u),
      .thickness = std::clamp(ssgi.thickness, 0.0f, 10.0f),
      .intensity = std::clamp(ssgi.intensity, 0.0f, 16.0f),
      .gi_denoise_offset = std::min(ssgi.gi_denoise_offset, 3u),
      .r_ray_count = std::clamp(ssgi.r_ray_count, 32u, 512u),
      .r_denoise_offset = std::min(ssgi.r_denoise_offset, 3u),
  };
}

}  // namespace

std::pair<visuals::Visual, visuals::FreeCamera> compile(std::vector<model::Visual> sections) {
  // Without any visual section, a default-constructed model supplies all values, so the code below
  // needs no special case.
  const model::Visual v = mjcf_parser::model::fold_sections(std::move(sections)).value_or(model::Visual{});
  const bool headlight_on = v.head_light.active != 0;

  visuals::Visual out;
  for (const auto& probe : v.probes) {
    // A probe without a position sits at the origin, and one without a scale keeps unit size.
    out.probes.push_back(visuals::Probe{probe.texture, probe.position.value_or(std::array<float, 3>{0.0f, 0.0f, 0.0f}),
                                        probe.scale.value_or(std::array<float, 3>{1.0f, 1.0f, 1.0f})});
  }
  // Switching the headlight off does not make the scene dark: its written colours are ignored and
  // fixed greys, 0.1 for ambient and 0.4 for the head light, take their place.
  out.ambient_light = {1000.0f, headlight_on ? v.head_light.ambient : std::array<float, 3>{0.1f, 0.1f, 0.1f}};
  out.head_light = {1000.0f, headlight_on ? v.head_light.diffuse : std::array<float, 3>{0.4f, 0.4f, 0.4f}};
  out.fog_start = v.map.fogstart;
  out.fog_end = v.map.fogend;
  out.z_near = v.map.z_near;
  out.z_far = v.map.z_far;
  out.env_map_intensity = v.map.env_map_intensity;
  out.fog_color = v.rgba.fog;
  out.joint_color = v.rgba.joint;
  out.bv_color = v.rgba.bv;
  out.contact_force_color = v.rgba.contact_force;
  out.haze = v.rgba.haze;
  out.dir_shadow_size = v.quality.dir_shadow_size.value_or(1024);
  out.point_shadow_size = v.quality.point_shadow_size.value_or(512);
  out.ssgi = ssgi_settings(v.ssgi);
  // Screen-space ambient occlusion is subsumed by global illumination when both are on.
  out.ssao = v.ssao.active && !v.ssgi.active;
  out.oit = false;
  out.no_frustum_cull = v.global.no_frustum_cull;
  out.disable_near_clip = v.global.disable_near_clip;
  // Every method other than Aces ends up as no tone mapping.
  out.tonemapping.method = v.tonemapping.method == model::ToneMappingMethod::Aces ? visuals::ToneMappingMethod::Aces
                                                                                  : visuals::ToneMappingMethod::None_;
  out.sensor = visuals::SensorVisual{visuals::LidarPointCloudVisual{3.0f, 50.0f}};

  const visuals::FreeCamera camera{v.global.orthographic, v.global.fovy, v.global.azimuth, v.global.elevation};
  return {std::move(out), camera};
}

}  // namespace mjcf2vsd::compile::visual
