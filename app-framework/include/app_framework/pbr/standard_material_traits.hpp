#pragma once

// The standard material as a material type of MaterialPlugin: group 3 holds its uniform
// block (binding 0), its four textures (1–4: base colour, emissive, metallic-roughness,
// normal map; white where it has none) and their samplers (5–8).

#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"

namespace app_framework::pbr {

template <>
struct MaterialTraits<StandardMaterial> {
  static std::vector<render::BindGroupLayoutEntry> layout_entries();
  /// Retries until the material's textures are on the GPU.
  static std::expected<std::vector<render::BindGroupEntry>, render::PrepareAssetError> bind_group_entries(
      const StandardMaterial& material, ecs::World& render);
  static render::ShaderSource fragment_shader() { return {"app_framework/pbr/pbr", "pbr_fragment", {}}; }
  static render::ShaderSource prepass_fragment_shader() { return {"app_framework/pbr/prepass", "prepass_fragment", {}}; }
  static AlphaMode alpha_mode(const StandardMaterial& m) { return m.alpha_mode; }
  static render::OpaqueRendererMethod opaque_render_method(const StandardMaterial& m) { return m.opaque_render_method; }
  static MaterialPipelineSettings pipeline_settings(const StandardMaterial& m) {
    return standard_material_pipeline_settings(m);
  }
};

}  // namespace app_framework::pbr
