/*
 * Turns a StandardMaterial into what the renderer needs from it: a pipeline key for blending, a
 * uniform block for the shader, and culling and depth-bias settings. The functions keep no state
 * and don't call one another. The alpha mode goes two ways: its kind selects the blend state in
 * the key, and both kind and cutoff are written into the uniform.
 */
#include "app_framework/pbr/standard_material.hpp"

namespace app_framework::pbr {

MeshPipelineKey alpha_mode_pipeline_key(const AlphaMode& mode) {
  switch (mode.kind) {
    case AlphaMode::Kind::Opaque: return MeshPipelineKey::from_blend_mode(BlendModeKey::Opaque);
    case AlphaMode::Kind::Mask:
      // Masked surfaces blend as opaque, since a fragment is either kept whole or dropped;
      // MAY_DISCARD marks the pipeline as one whose fragments may be dropped.
      return MeshPipelineKey::from_blend_mode(BlendModeKey::Opaque) | MeshPipelineKey::MAY_DISCARD;
    case AlphaMode::Kind::Blend: return MeshPipelineKey::from_blend_mode(BlendModeKey::Alpha);
    case AlphaMode::Kind::Premultiplied: return MeshPipelineKey::from_blend_mode(BlendModeKey::PremultipliedAlpha);
    case AlphaMode::Kind::Add: return MeshPipelineKey::from_blend_mode(BlendModeKey::Additive);
    case AlphaMode::Kind::Multiply: return MeshPipelineKey::from_blend_mode(BlendModeKey::Multiply);
  }
  return {};
}

StandardMaterialUniform standard_material_uniform(const StandardMaterial& m) {
  // One bit per optional feature. A material with just a base colour texture and fog ends with
  // BASE_COLOR_TEXTURE | FOG_ENABLED.
  std::uint32_t flags = 0;
  if (m.base_color_texture) flags |= StandardMaterialUniform::BASE_COLOR_TEXTURE;
  if (m.emissive_texture) flags |= StandardMaterialUniform::EMISSIVE_TEXTURE;
  if (m.metallic_roughness_texture) flags |= StandardMaterialUniform::METALLIC_ROUGHNESS_TEXTURE;
  if (m.normal_map_texture) flags |= StandardMaterialUniform::NORMAL_MAP_TEXTURE;
  if (m.double_sided) flags |= StandardMaterialUniform::DOUBLE_SIDED;
  if (m.unlit) flags |= StandardMaterialUniform::UNLIT;
  if (m.fog_enabled) flags |= StandardMaterialUniform::FOG_ENABLED;
  if (m.flip_normal_map_y) flags |= StandardMaterialUniform::FLIP_NORMAL_MAP_Y;
  const auto& t = m.uv_transform;
  // The initialiser is positional, so its rows must stay in the member order of
  // StandardMaterialUniform. The first two rows of the UV transform are sent, each padded to four
  // floats with a zero.
  return StandardMaterialUniform{
      {m.base_color.r, m.base_color.g, m.base_color.b, m.base_color.a},
      {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a},
      {m.specular_tint.r, m.specular_tint.g, m.specular_tint.b, m.specular_tint.a},
      {t(0, 0), t(0, 1), t(0, 2), 0.0f},
      {t(1, 0), t(1, 1), t(1, 2), 0.0f},
      {m.perceptual_roughness, m.metallic, m.reflectance, m.alpha_mode.cutoff},
      {m.specular_transmission, m.diffuse_transmission, m.thickness, m.ior},
      {flags, static_cast<std::uint32_t>(m.alpha_mode.kind), 0u, 0u}};
}

MaterialPipelineSettings standard_material_pipeline_settings(const StandardMaterial& m) {
  // A double-sided material gets no cull mode, whatever cull_mode holds, because culling would
  // remove one of its sides.
  return {m.double_sided ? std::nullopt : m.cull_mode, m.depth_bias, 0};
}

}  // namespace app_framework::pbr
