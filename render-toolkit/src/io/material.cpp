/*
 * Turns scene-descriptor materials into boxed StandardMaterial values. For one material, the
 * textures are bound first, by looking names up in a map of already loaded handles, and then the
 * scalar, colour, alpha and UV settings are copied over. A texture that is missing or not 2-D is
 * logged and its slot left as it was, so a bad name doesn't stop the material from being built.
 */
#include "render_toolkit/io/material.hpp"

#include "app_framework/pbr/standard_material.hpp"
#include "tarven_log/log.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::material {

namespace vsd = velkora_scene_descriptor::visuals;
using namespace app_framework;
using texture::texture_log_target;
using Textures = std::map<std::string, texture::TextureHandle>;
using ImageSlot = std::optional<asset::Handle<image::Image>>;

namespace {

/// Puts the named texture into `slot` when it is a 2-D texture; logs otherwise.
void bind(ImageSlot& slot, const std::string& name, const Textures& textures) {
  // Both early returns come before the write to `slot`, so a failed lookup keeps whatever an
  // earlier layer put there.
  const auto found = textures.find(name);
  if (found == textures.end()) {
    TARVEN_LOG_WARN(texture_log_target, "Texture {} not found", name);
    return;
  }
  if (found->second.type != vsd::TextureType::D2) {
    TARVEN_LOG_WARN(texture_log_target, "StandardMaterial do not support cubemap or skybox image: {}", name);
    return;
  }
  slot = found->second.image;
}

void bind_textures(pbr::StandardMaterial& out, const vsd::Material& material, const Textures& textures) {
  // A texture named on the material itself wins: it becomes the base colour and the layers are not
  // looked at.
  if (material.texture_name) return bind(out.base_color_texture, *material.texture_name, textures);
  // Detail normals have no slot in the output. They are bound to this local and dropped, which
  // still logs a bad name. When two layers share a slot, as Rgb and Rgba do, the later successful
  // one stays.
  ImageSlot detail_normal;
  for (const vsd::Layer& layer : material.layers) {
    if (!layer.texture_name) continue;
    ImageSlot* slot = &detail_normal;
    switch (layer.role) {
      case vsd::MaterialRole::Rgb:
      case vsd::MaterialRole::Rgba: slot = &out.base_color_texture; break;
      case vsd::MaterialRole::Emissive: slot = &out.emissive_texture; break;
      case vsd::MaterialRole::Orm: slot = &out.metallic_roughness_texture; break;
      case vsd::MaterialRole::Normal: slot = &out.normal_map_texture; break;
      case vsd::MaterialRole::DetailNormal: break;
    }
    bind(*slot, *layer.texture_name, textures);
  }
}

pbr::AlphaMode alpha_mode(const vsd::AlphaMode& mode) {
  const auto& v = static_cast<const vsd::AlphaMode::variant&>(mode);
  if (const auto* mask = std::get_if<vsd::AlphaMask>(&v)) return pbr::AlphaMode::mask(mask->value);
  if (std::holds_alternative<vsd::AlphaBlend>(v)) return pbr::AlphaMode::blend();
  if (std::holds_alternative<vsd::AlphaMultiply>(v)) return pbr::AlphaMode::multiply();
  return pbr::AlphaMode::opaque();
}

Eigen::Matrix<float, 2, 3> uv_transform(const vsd::Material& material) {
  const float sx = material.tex_uniform ? material.tex_repeat[0] : 1.0f;
  const float sy = material.tex_uniform ? material.tex_repeat[1] : 1.0f;
  const auto [tx, ty] = material.tex_translation;
  Eigen::Matrix<float, 2, 3> m;
  // The bottom-left case flips v. With a repeat of 2 and a translation of 0.25, v = 0.5 becomes -2
  // * 0.5 + (1 - 0.25) = -0.25; the other case gives 2 * 0.5 + 0.25 = 1.25.
  if (material.tex_origin == vsd::TexcoordOrigin::BottomLeft) m << sx, 0, tx, 0, -sy, 1.0f - ty;
  else m << sx, 0, tx, 0, sy, ty;
  return m;
}

}  // namespace

std::unique_ptr<shader::BoxedMaterial> create_material(const vsd::Material& material, const Textures& textures) {
  pbr::StandardMaterial out;
  bind_textures(out, material, textures);
  out.base_color = render::LinearRgba::from_srgba(material.color.rgba);
  const auto& e = material.emissive.rgba;
  const float k = material.emissive_intensity;
  // Unlike the base colour, the emissive colour is not passed through `from_srgba`. The intensity
  // scales all four components: 0.5 at intensity 3 gives 1.5.
  out.emissive = {e[0] * k, e[1] * k, e[2] * k, e[3] * k};
  out.perceptual_roughness = material.roughness;
  out.metallic = material.metallic;
  out.reflectance = material.reflectance;
  out.diffuse_transmission = material.transmisive;
  out.specular_transmission = material.transmisive;
  out.thickness = 0.0f;
  out.ior = material.ior;
  out.specular_tint = render::LinearRgba::from_srgba(material.specular_color.rgba);
  out.depth_bias = static_cast<float>(material.depth_bias);
  out.flip_normal_map_y = material.flip_tangent_v;
  if (material.both_side) {
    out.double_sided = true;
    out.cull_mode = std::nullopt;
  }
  out.alpha_mode = alpha_mode(material.alpha_mode);
  out.uv_transform = uv_transform(material);
  return shader::make_boxed_material(std::move(out));
}

std::unordered_map<std::string, std::unique_ptr<shader::BoxedMaterial>> create_materials(
    const std::map<std::string, vsd::Material>& materials, const Textures& textures) {
  std::unordered_map<std::string, std::unique_ptr<shader::BoxedMaterial>> out;
  // Names are unique in the source map, so no `emplace` here meets an existing key.
  for (const auto& [name, material] : materials) out.emplace(name, create_material(material, textures));
  return out;
}

}  // namespace render_toolkit::io::material
