#pragma once

// A world's scene-wide render settings. Every field has a default, which a document's
// absent keys take; merging two worlds keeps the receiving world's settings whole, and
// renaming leaves them unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/visuals/visual_settings.hpp"

namespace velkora_scene_descriptor::visuals {

struct Visual {
  AmbientLight ambient_light;
  HeadLight head_light;
  /// Fog far and start distances and its RGBA colour.
  float fog_end = 5000.0f;
  float fog_start = 5000.0f;
  std::array<float, 4> fog_color{0.75f, 0.75f, 0.75f, 1.0f};
  /// Global clipping planes.
  float z_near = 0.01f;
  float z_far = 50.0f;
  /// Shadow-map sizes of directional and spot lights, and of point lights.
  std::uint32_t dir_shadow_size = 1024;
  std::uint32_t point_shadow_size = 512;
  /// RGBA; none means no haze.
  std::optional<std::array<float, 4>> haze;
  std::vector<Probe> probes;
  /// Screen-space ambient occlusion.
  bool ssao = false;
  SsgiSettings ssgi;
  /// Order-independent transparency.
  bool oit = false;
  float env_map_intensity = 1000.0f;
  /// Colours of the joint, bounding-volume and contact-force overlays (RGBA).
  std::array<float, 4> joint_color{0.2f, 0.6f, 0.8f, 1.0f};
  std::array<float, 4> bv_color{0.0f, 1.0f, 0.0f, 0.5f};
  std::array<float, 4> contact_force_color{0.7f, 0.9f, 0.9f, 1.0f};
  /// Disable frustum culling of all visual meshes.
  bool no_frustum_cull = false;
  /// Set the near view distance to 0.01 and ignore the scene bounds.
  bool disable_near_clip = false;
  ToneMapping tonemapping{ToneMappingMethod::None_};
  SensorVisual sensor;

  bool operator==(const Visual&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Visual>) {
  using namespace serde;
  using V = Visual;
  return record_with_default<V>(
      "Visual", field("ambient_light", &V::ambient_light), field("head_light", &V::head_light),
      field("fog_end", &V::fog_end), field("fog_start", &V::fog_start), field("fog_color", &V::fog_color),
      field("z_near", &V::z_near), field("z_far", &V::z_far), field("dir_shadow_size", &V::dir_shadow_size),
      field("point_shadow_size", &V::point_shadow_size), field("haze", &V::haze), field("probes", &V::probes),
      field("ssao", &V::ssao), field("ssgi", &V::ssgi), field("oit", &V::oit),
      field("env_map_intensity", &V::env_map_intensity), field("joint_color", &V::joint_color),
      field("bv_color", &V::bv_color), field("contact_force_color", &V::contact_force_color),
      field("no_frustum_cull", &V::no_frustum_cull), field("disable_near_clip", &V::disable_near_clip),
      field("tonemapping", &V::tonemapping), field("sensor", &V::sensor));
}

}  // namespace velkora_scene_descriptor::visuals
