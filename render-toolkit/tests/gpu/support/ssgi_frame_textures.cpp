/*
 * Copies an SsgiFrame into GPU textures and builds the ray and tile lists for one class of pixels.
 * class_lists runs the CPU compaction over the frame's tags and passes the coordinates to
 * make_lists, which looks the tags up again and fills the buffers. Everything is a snapshot: a
 * frame changed later must be uploaded again, and its lists rebuilt, before a dispatch sees the
 * change.
 */
#include "support/ssgi_frame_textures.hpp"

#include <cmath>
#include <span>

#include "app_framework/render/transfer.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_reference.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;

namespace {

// The span borrows the vector's storage, so the vector must stay alive and keep its size until the
// write has taken the bytes.
template <class T>
std::span<const std::byte> bytes_of(const std::vector<T>& v) {
  return std::as_bytes(std::span(v));
}

}  // namespace

std::shared_ptr<TextureView> rgba_input(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                        const Texels& texels) {
  return TextureView::create(
      ssgi_texture(device, TextureFormat::Rgba32Float, width, height, 1, sampled_input, bytes_of(texels)));
}

std::shared_ptr<TextureView> depth_input(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                         const std::vector<float>& depth) {
  return TextureView::create(
      ssgi_texture(device, TextureFormat::Depth32Float, width, height, 1, sampled_input, bytes_of(depth)));
}

std::shared_ptr<Texture> rgba16_target(RenderDevice& device, std::uint32_t width, std::uint32_t height) {
  return ssgi_texture(device, TextureFormat::Rgba16Float, width, height);
}

SsgiFrameTextures upload_frame(RenderDevice& device, const SsgiFrame& frame) {
  SsgiFrameTextures t;
  const std::uint32_t w = frame.width, h = frame.height;
  t.depth = depth_input(device, w, h, frame.depth);
  // The size comes from the padded base level, not from the frame: a 100 × 50 frame gets a 128 ×
  // 64 texture. No contents are passed here because ssgi_texture fills mip 0 only; the loop below
  // writes each level.
  auto hi_z = ssgi_texture(device, TextureFormat::R32Float, frame.hi_z[0].width, frame.hi_z[0].height,
                           static_cast<std::uint32_t>(frame.hi_z.size()), sampled_input);
  for (std::uint32_t mip = 0; mip < frame.hi_z.size(); ++mip) write_texture(device, hi_z, mip, 0, bytes_of(frame.hi_z[mip].depth));
  t.hi_z = TextureView::create(hi_z);
  t.normals = rgba_input(device, w, h, frame.normals);
  t.surface_tags = TextureView::create(
      ssgi_texture(device, TextureFormat::R32Float, w, h, 1, sampled_input, bytes_of(frame.surface_tags)));
  t.radiance = rgba_input(device, w, h, frame.radiance);
  std::vector<std::uint8_t> noise;
  // Undoes the division by 255 in noise_texture. Rounding matters, because 128 / 255 · 255 may
  // land just under 128 and truncation would then give 127.
  for (const Eigen::Vector4f& texel : frame.blue_noise)
    for (int c = 0; c < 4; ++c) noise.push_back(static_cast<std::uint8_t>(std::lround(texel[c] * 255.0f)));
  t.blue_noise = TextureView::create(ssgi_texture(device, TextureFormat::Rgba8Unorm, 64, 64, 1, sampled_input, bytes_of(noise)));
  return t;
}

// x sits in the low 16 bits and y in the high 16, so 0x00100008 is (8, 16).
Eigen::Vector2i unpacked(std::uint32_t packed) {
  return {static_cast<int>(packed & 0xFFFFu), static_cast<int>(packed >> 16)};
}

SsgiLists make_lists(RenderDevice& device, const SsgiFrame& frame, const std::vector<Eigen::Vector2i>& rays,
                     const std::vector<Eigen::Vector2i>& tiles) {
  SsgiLists lists;
  // Rays and tags grow together, so entry i of one belongs to entry i of the other.
  for (const Eigen::Vector2i& p : rays) {
    lists.rays.push_back(packed_coord(p.x(), p.y()));
    lists.tags.push_back(static_cast<std::uint32_t>(frame.surface_tags[frame.index(p)]));
  }
  for (const Eigen::Vector2i& p : tiles) lists.tiles.push_back(packed_coord(p.x(), p.y()));
  // A buffer is never empty: an unused word stands in for an empty list.
  const auto at_least_one = [](std::vector<std::uint32_t> words) {
    if (words.empty()) words.push_back(0);
    return words;
  };
  lists.ray_list = word_buffer(device, at_least_one(lists.rays));
  lists.extract_tags = word_buffer(device, at_least_one(lists.tags));
  lists.tile_list = word_buffer(device, at_least_one(lists.tiles));
  // The counters take the true list sizes, not the buffer lengths, so an empty list counts 0
  // although its buffer holds one word.
  lists.counters = word_buffer(
      device, {static_cast<std::uint32_t>(lists.rays.size()), static_cast<std::uint32_t>(lists.tiles.size()), 0u});
  return lists;
}

SsgiLists class_lists(RenderDevice& device, const SsgiFrame& frame, std::uint32_t class_bit) {
  std::vector<std::uint32_t> tags;
  for (const float tag : frame.surface_tags) tags.push_back(static_cast<std::uint32_t>(tag));
  // The offset names the pixel traced in each scale × scale cell; at scale 1 the compaction
  // ignores it.
  const auto& o = frame.common.sample_data.subframe_offset;
  const CompactedLists compacted =
      tile_compact_reference(tags, frame.width, frame.height, class_bit, frame.common.settings.resolution_scale,
                             {static_cast<std::uint32_t>(o[0]), static_cast<std::uint32_t>(o[1])});
  std::vector<Eigen::Vector2i> rays, tiles;
  // The tag is dropped here since make_lists reads the same value from the frame.
  for (const auto& [coord, tag] : compacted.rays) rays.push_back(unpacked(coord));
  for (const std::uint32_t tile : compacted.tiles) tiles.push_back(unpacked(tile));
  return make_lists(device, frame, rays, tiles);
}

}  // namespace render_toolkit_test
