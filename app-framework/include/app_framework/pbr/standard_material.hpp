#pragma once

// The standard physically based material: the fields scene materials map to.
//   base colour (linear RGBA) × base-colour texture × vertex colour
//   emissive (linear RGB, cd/m², scaled by exposure) × emissive texture
//   perceptual roughness × texture green, metallic × texture blue (one metallic-roughness texture)
//   reflectance: F0 = 0.16 · reflectance² for dielectrics (0.5 gives the common 4 %)
//   a tangent-space normal map (needs mesh tangents), its green (y) channel optionally flipped
//   specular and diffuse transmission, thickness, index of refraction, specular tint
//     (kept and handed to shaders; transmission is drawn unshaded)
//   alpha mode, double-sided with the cull mode, unlit, fog switch, depth bias, an
//   affine UV transform applied to every texture lookup.

#include <array>
#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/render/camera.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

struct StandardMaterial {
  render::LinearRgba base_color{1, 1, 1, 1};
  std::optional<asset::Handle<image::Image>> base_color_texture;
  render::LinearRgba emissive{0, 0, 0, 1};
  std::optional<asset::Handle<image::Image>> emissive_texture;
  float perceptual_roughness = 0.5f;
  float metallic = 0.0f;
  std::optional<asset::Handle<image::Image>> metallic_roughness_texture;
  float reflectance = 0.5f;
  std::optional<asset::Handle<image::Image>> normal_map_texture;
  /// Reads the normal map's y as −y (maps authored with y pointing down).
  bool flip_normal_map_y = false;
  float specular_transmission = 0.0f;
  float diffuse_transmission = 0.0f;
  float thickness = 0.0f;
  float ior = 1.5f;
  render::LinearRgba specular_tint{1, 1, 1, 1};
  AlphaMode alpha_mode;
  bool double_sided = false;
  /// The face culled; none when unset. A double-sided material is never culled.
  std::optional<Face> cull_mode = Face::Back;
  bool unlit = false;
  bool fog_enabled = true;
  /// Added to the depth of every fragment (in depth units) and to the transparent sort key.
  float depth_bias = 0.0f;
  /// uv' = uv_transform · (u, v, 1).
  Eigen::Matrix<float, 2, 3> uv_transform = (Eigen::Matrix<float, 2, 3>() << 1, 0, 0, 0, 1, 0).finished();
  render::OpaqueRendererMethod opaque_render_method = render::OpaqueRendererMethod::Auto;

  static StandardMaterial from_color(render::LinearRgba color) {
    StandardMaterial m;
    m.base_color = color;
    if (color.a < 1.0f) m.alpha_mode = AlphaMode::blend();
    return m;
  }
};

/// The material's uniform block (std140), as standard_material.glsl declares it.
struct StandardMaterialUniform {
  static constexpr std::uint32_t BASE_COLOR_TEXTURE = 1u << 0;
  static constexpr std::uint32_t EMISSIVE_TEXTURE = 1u << 1;
  static constexpr std::uint32_t METALLIC_ROUGHNESS_TEXTURE = 1u << 2;
  static constexpr std::uint32_t NORMAL_MAP_TEXTURE = 1u << 3;
  static constexpr std::uint32_t DOUBLE_SIDED = 1u << 4;
  static constexpr std::uint32_t UNLIT = 1u << 5;
  static constexpr std::uint32_t FOG_ENABLED = 1u << 6;
  static constexpr std::uint32_t FLIP_NORMAL_MAP_Y = 1u << 7;

  std::array<float, 4> base_color;
  std::array<float, 4> emissive;
  std::array<float, 4> specular_tint;
  std::array<float, 4> uv_row0;
  std::array<float, 4> uv_row1;
  std::array<float, 4> surface;       ///< perceptual roughness, metallic, reflectance, alpha cutoff
  std::array<float, 4> transmission;  ///< specular, diffuse, thickness, ior
  std::array<std::uint32_t, 4> modes;  ///< flags, alpha mode (AlphaMode::Kind), 0, 0
};
static_assert(sizeof(StandardMaterialUniform) == 128);

StandardMaterialUniform standard_material_uniform(const StandardMaterial& material);

/// What a standard material adds to its pipelines' specialisation: its cull mode (none
/// when double-sided) and depth bias.
MaterialPipelineSettings standard_material_pipeline_settings(const StandardMaterial& material);

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::StandardMaterial, "app_framework::pbr::StandardMaterial");
