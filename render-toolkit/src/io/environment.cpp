/*
 * Picks which of a scene's textures light it, and creates the blank cubes that the prefilter fills
 * when the source is an HDR image. A complete prebaked pair takes precedence over an HDR image.
 * Both targets share one description and differ in side, level count and whether they carry
 * initial pixels.
 */
#include "environment.hpp"

#include "render_toolkit/io/texture_sampler.hpp"
#include "tarven_log/log.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;
using velkora_scene_descriptor::visuals::TextureType;

namespace {

/// A cube the prefilter writes: copy destination, sampled and stored, in the render
/// world only.
image::Image env_target(std::uint32_t side, std::uint32_t mips) {
  image::Image out;
  out.width = side;
  out.height = side;
  out.layers = 6;
  out.mip_level_count = mips;
  out.format = render::TextureFormat::Rgba16Float;
  out.view_dimension = render::TextureViewDimension::Cube;
  // The storage usage lets the compute shaders write the cube, and the binding usage lets it be
  // sampled afterwards.
  out.texture_usage =
      render::TextureUsage::CopyDst | render::TextureUsage::TextureBinding | render::TextureUsage::StorageBinding;
  out.asset_usage = image::RenderAssetUsages::RenderWorld;
  out.sampler = texture_sampler(1);
  return out;
}

}  // namespace

EnvironmentChoice choose_environment(
    const std::map<std::string, velkora_scene_descriptor::visuals::Texture>& textures) {
  EnvironmentChoice choice;
  for (const auto& [name, texture] : textures) {
    std::optional<std::string>* slot = texture.type_ == TextureType::EnvDiff   ? &choice.diff
                                       : texture.type_ == TextureType::EnvSpec ? &choice.spec
                                       : texture.type_ == TextureType::EnvHDR  ? &choice.hdr
                                                                               : nullptr;
    // The map iterates in name order and a filled slot is left alone, so the first name of each
    // type wins. Other texture types have no slot.
    if (slot && !*slot) *slot = name;
  }
  // Half a pair does not count: with EnvDiff and EnvHDR but no EnvSpec, the HDR image is used.
  const bool prebaked = choice.diff && choice.spec;
  choice.use_hdr = choice.hdr && !prebaked;
  if (choice.hdr && prebaked)
    TARVEN_LOG_WARN(texture_log_target,
                    "Ambiguous environment config: both EnvHDR and a prebaked EnvDiff/EnvSpec pair are present; using "
                    "the prebaked pair and ignoring EnvHDR.");
  return choice;
}

image::Image diffuse_env_target() {
  image::Image out = env_target(16, 1);
  out.data.assign(out.byte_size(), std::byte{0});
  return out;
}

// The five levels have sides 256, 128, 64, 32 and 16, one for each roughness step of
// specular_uniforms from 0 to 1.
image::Image specular_env_target() { return env_target(256, 5); }

}  // namespace render_toolkit::io::texture
