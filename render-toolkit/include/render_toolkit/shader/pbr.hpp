#pragma once

// The extended PBR material: the framework's standard material with a detail normal map
// (`Pbr`), blended over the base normal map by reoriented normal mapping in the shader
// render/pbr (and its prepass twin render/pbr_prepass, as opaque materials are drawn
// deferred). Its material group holds the standard bindings plus
//   50  uniform `Uniform` { scale } = detail (x, y: UV scale; z: strength)
//   51  the detail normal map (tangent space)
//   52  its sampler
// The detail branch is the def STANDARD_MATERIAL_EXT_DETAIL_NORMAL_MAP, set when the
// material has a detail map (the base normal map is picked by the standard uniform flags).

#include <array>
#include <optional>
#include <tuple>

#include "app_framework/image/image.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/pbr/standard_material_traits.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "render_toolkit/shader/boxed_material.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::shader {

/// A 4-vector of 32-bit floats as the reflection sees it.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  static constexpr auto fields() {
    using app_framework::reflect::field;
    return std::make_tuple(field("x", &Vec4::x), field("y", &Vec4::y), field("z", &Vec4::z), field("w", &Vec4::w));
  }
  bool operator==(const Vec4&) const = default;
};

/// The extension record: the detail normal map and how it is applied.
struct Pbr {
  /// x, y: scale of the UVs the detail map is sampled at; z: strength of the detail normal; w: unused.
  Vec4 detail{1, 1, 1, 0};
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> detail_normal_map_texture;

  /// Reflected: `detail` (the texture handle is not a reflected value).
  static constexpr auto fields() { return std::make_tuple(app_framework::reflect::field("detail", &Pbr::detail)); }
  bool operator==(const Pbr&) const = default;
};

/// The standard material extended by Pbr.
struct ExtendedPbrMaterial {
  app_framework::pbr::StandardMaterial base;
  Pbr extension;
};

inline app_framework::pbr::StandardMaterial& standard_part(ExtendedPbrMaterial& m) { return m.base; }

inline constexpr const char* detail_normal_map_def = "STANDARD_MATERIAL_EXT_DETAIL_NORMAL_MAP";
/// The pipeline-settings bit of materials drawn with the detail branch.
inline constexpr std::uint64_t detail_normal_map_bit = 1u << 0;

/// Registers the shaders render/pbr and render/pbr_prepass in the embedded-asset registry
/// under the render_toolkit module path. Add it after the asset plug-in.
class PbrShaderPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::shader

namespace app_framework::pbr {

template <>
struct MaterialTraits<render_toolkit::shader::ExtendedPbrMaterial> {
  using Standard = MaterialTraits<StandardMaterial>;
  static std::vector<render::BindGroupLayoutEntry> layout_entries();
  /// Retries until the material's textures are on the GPU.
  static std::expected<std::vector<render::BindGroupEntry>, render::PrepareAssetError> bind_group_entries(
      const render_toolkit::shader::ExtendedPbrMaterial& material, ecs::World& render);
  static render::ShaderSource fragment_shader(const render_toolkit::shader::ExtendedPbrMaterial& material);
  static render::ShaderSource prepass_fragment_shader(const render_toolkit::shader::ExtendedPbrMaterial& material);
  static AlphaMode alpha_mode(const render_toolkit::shader::ExtendedPbrMaterial& m) { return m.base.alpha_mode; }
  static render::OpaqueRendererMethod opaque_render_method(const render_toolkit::shader::ExtendedPbrMaterial& m) {
    return m.base.opaque_render_method;
  }
  /// The standard settings, with detail_normal_map_bit when the detail branch is drawn.
  static MaterialPipelineSettings pipeline_settings(const render_toolkit::shader::ExtendedPbrMaterial& m);
};

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(render_toolkit::shader::Vec4, "render_toolkit::shader::Vec4");
TARVEN_TYPE_NAME(render_toolkit::shader::Pbr, "render_toolkit::shader::Pbr");
TARVEN_TYPE_NAME(render_toolkit::shader::ExtendedPbrMaterial, "render_toolkit::shader::ExtendedPbrMaterial");
TARVEN_TYPE_NAME(render_toolkit::shader::PbrShaderPlugin, "render_toolkit::shader::PbrShaderPlugin");
