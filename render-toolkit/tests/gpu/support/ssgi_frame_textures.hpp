#pragma once

// An SsgiFrame on the GPU: its textures as the SSGI passes bind them (32-bit float
// inputs, so that the shaders read exactly what the CPU references read), its ray and
// tile lists, and storage targets for the passes' outputs.

#include <cstdint>
#include <memory>
#include <vector>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/texture.hpp"
#include "support/ssgi_frame.hpp"

namespace render_toolkit_test {

struct SsgiFrameTextures {
  std::shared_ptr<app_framework::render::TextureView> depth;         ///< Depth32Float
  std::shared_ptr<app_framework::render::TextureView> hi_z;          ///< R32Float, seven mips
  std::shared_ptr<app_framework::render::TextureView> normals;       ///< Rgba32Float
  std::shared_ptr<app_framework::render::TextureView> surface_tags;  ///< R32Float
  std::shared_ptr<app_framework::render::TextureView> radiance;      ///< Rgba32Float
  std::shared_ptr<app_framework::render::TextureView> blue_noise;    ///< Rgba8Unorm, 64 × 64
};
SsgiFrameTextures upload_frame(app_framework::render::RenderDevice& device, const SsgiFrame& frame);

/// An Rgba32Float input of `width` × `height` texels.
std::shared_ptr<app_framework::render::TextureView> rgba_input(app_framework::render::RenderDevice& device,
                                                               std::uint32_t width, std::uint32_t height,
                                                               const Texels& texels);
/// A Depth32Float input.
std::shared_ptr<app_framework::render::TextureView> depth_input(app_framework::render::RenderDevice& device,
                                                                std::uint32_t width, std::uint32_t height,
                                                                const std::vector<float>& depth);
/// An Rgba16Float storage target.
std::shared_ptr<app_framework::render::Texture> rgba16_target(app_framework::render::RenderDevice& device,
                                                              std::uint32_t width, std::uint32_t height);

/// The ray and tile lists of one class, as the compaction writes them, and the counters.
struct SsgiLists {
  std::vector<std::uint32_t> rays, tags, tiles;  ///< packed coordinates; the rays' packed tags
  std::shared_ptr<app_framework::render::Buffer> ray_list, extract_tags, tile_list, counters;
};
/// The pixels of `class_bit` at the frame's traced cells and every tile
/// holding a pixel of the class.
SsgiLists class_lists(app_framework::render::RenderDevice& device, const SsgiFrame& frame, std::uint32_t class_bit);
/// Lists of the given pixels (with their tags) and tiles.
SsgiLists make_lists(app_framework::render::RenderDevice& device, const SsgiFrame& frame,
                     const std::vector<Eigen::Vector2i>& rays, const std::vector<Eigen::Vector2i>& tiles);

/// Whole-texel pixel coordinates of a packed list entry.
Eigen::Vector2i unpacked(std::uint32_t packed);
/// The number of 64-ray workgroups for `rays`.
inline std::uint32_t ray_groups(const SsgiLists& lists) {
  return static_cast<std::uint32_t>((lists.rays.size() + 63) / 64);
}

}  // namespace render_toolkit_test
