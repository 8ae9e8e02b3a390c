/*
 * Describes a sampler that repeats in U and V, clamps in W and filters linearly within and between
 * mip levels, with the caller choosing the anisotropy.
 */
#include "render_toolkit/io/texture_sampler.hpp"

namespace render_toolkit::io::texture {

app_framework::render::SamplerDescriptor texture_sampler(std::uint16_t anisotropy_clamp) {
  using app_framework::render::AddressMode;
  using app_framework::render::FilterMode;
  app_framework::render::SamplerDescriptor sampler;
  sampler.address_mode_u = AddressMode::Repeat;
  sampler.address_mode_v = AddressMode::Repeat;
  sampler.address_mode_w = AddressMode::ClampToEdge;
  sampler.mag_filter = FilterMode::Linear;
  sampler.min_filter = FilterMode::Linear;
  sampler.mipmap_filter = FilterMode::Linear;
  sampler.lod_min_clamp = 0.0f;
  // High enough not to cut a chain: a side of 16384 pixels has levels 0 to 14.
  sampler.lod_max_clamp = 32.0f;
  sampler.compare = std::nullopt;
  sampler.anisotropy_clamp = anisotropy_clamp;
  return sampler;
}

}  // namespace render_toolkit::io::texture
