/*
 * Wraps the device work of a compute shader test, from filled inputs to values read back. A test
 * creates its textures and buffers, builds bind groups and a pipeline from the same layouts, calls
 * dispatch, then reads the outputs with read_texels or read_words. Each dispatch records and
 * submits its own command buffer, so passes that feed each other must be called in that order. A
 * missing pipeline, a failed pipeline creation or an unsupported read-back format goes to
 * tarven_utils::fault, not to the return value.
 */
#include "support/ssgi_harness.hpp"

#include <algorithm>
#include <cstring>

#include "app_framework/render/transfer.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::ssgi::ScreenSpaceGiPipelines;

namespace {

// The value is copied byte for byte, so T must already have the shader's uniform layout, padding
// included. Each call makes a new buffer, and later changes to the value do not reach it.
template <class T>
BufferBinding uniform(RenderDevice& device, const T& value) {
  auto buffer = Buffer::create(device, {"ssgi test uniform", sizeof(T), BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(&value, 1)));
  return BufferBinding{buffer, 0, sizeof(T)};
}

}  // namespace

SsgiCommon ssgi_common(std::uint32_t width, std::uint32_t height) {
  SsgiCommon c;
  const Eigen::Matrix4f identity = Eigen::Matrix4f::Identity();
  // The fields are set by position, so their order must follow ViewUniform. With identity matrices
  // world, view and clip space coincide, and positions can be written directly in clip
  // coordinates.
  c.view = ViewUniform{identity, identity, identity, identity, identity, identity, identity,
                       Eigen::Vector4f(0, 0, 0, 1), Eigen::Vector4f(0, 0, float(width), float(height)),
                       Eigen::Vector4f::Zero()};
  c.view_prev = PreviousViewData{identity, identity};
  // An 8 × 4 view gives (8, 4, 0.125, 0.25); both sizes must be nonzero.
  const std::array<float, 4> size{float(width), float(height), 1.0f / float(width), 1.0f / float(height)};
  c.settings.target = size;
  c.settings.viewport = size;
  return c;
}

std::shared_ptr<BindGroup> ssgi_common_group(RenderDevice& device, const ScreenSpaceGiPipelines& layouts,
                                             const SsgiCommon& common) {
  // The slots must match common_layout. Each uniform starts at offset 0 of its own buffer, which
  // is why the four entries of common_offsets are 0.
  return BindGroup::create(device, "ssgi test common", layouts.common_layout,
                           {{0, layouts.point_clamp_sampler},
                            {1, uniform(device, common.view)},
                            {2, uniform(device, common.view_prev)},
                            {3, uniform(device, common.sample_data)},
                            {4, uniform(device, common.settings)}});
}

std::shared_ptr<Pipeline> ssgi_pipeline(RenderDevice& device, const ScreenSpaceGiPipelines& layouts,
                                        std::string_view label, std::string_view def) {
  for (const ComputePipelineDescriptor& d : render_toolkit::ssgi::ssgi_pipeline_descriptors(layouts)) {
    if (d.label != label) continue;
    // An empty def accepts any variant, so the first descriptor with the label wins; pass a def
    // where several share one.
    if (!def.empty() && std::find(d.shader.defs.begin(), d.shader.defs.end(), def) == d.shader.defs.end()) continue;
    auto pipeline = Pipeline::create_compute(device, d);
    if (!pipeline) tarven_utils::fault(pipeline.error().message());
    return *pipeline;
  }
  tarven_utils::fault("no SSGI pipeline " + std::string(label));
}

std::shared_ptr<Texture> ssgi_texture(RenderDevice& device, TextureFormat format, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t mips, std::uint32_t usage,
                                      std::span<const std::byte> contents) {
  auto texture = Texture::create(device, {"ssgi test texture", {width, height, 1}, mips, format, usage});
  // The write needs CopyDst in usage, which both usage constants of the header include. Higher
  // mips are left for the caller to fill.
  if (!contents.empty()) write_texture(device, texture, 0, 0, contents);
  return texture;
}

std::shared_ptr<TextureView> mip_view(const std::shared_ptr<Texture>& texture, std::uint32_t mip) {
  return TextureView::create(texture, {.label = "ssgi test mip", .base_mip_level = mip, .mip_level_count = 1});
}

std::vector<Eigen::Vector4f> read_texels(RenderDevice& device, const std::shared_ptr<Texture>& texture,
                                         std::uint32_t mip) {
  const std::vector<std::byte> raw = read_texture(device, texture, mip);
  const TextureFormat format = texture->descriptor().format;
  const bool half = format == TextureFormat::R16Float || format == TextureFormat::Rgba16Float;
  // Any format that is not single-channel counts as four channels here; the check below rejects
  // the unsupported ones before the count is used.
  const std::size_t channels = format == TextureFormat::R16Float || format == TextureFormat::R32Float ? 1 : 4;
  if (!half && format != TextureFormat::R32Float && format != TextureFormat::Rgba32Float)
    tarven_utils::fault("read_texels reads float textures");
  const std::size_t scalar = half ? 2 : 4;
  // The texel count follows from the byte count, which relies on packed rows: 256 bytes of
  // Rgba16Float are 256 / (2 · 4) = 32 texels. Starting from zero leaves the absent channels at 0.
  std::vector<Eigen::Vector4f> texels(raw.size() / (scalar * channels), Eigen::Vector4f::Zero());
  for (std::size_t i = 0; i < texels.size(); ++i)
    for (std::size_t c = 0; c < channels; ++c) {
      // In Rgba16Float, channel 1 of texel 3 starts at byte (3 · 4 + 1) · 2 = 26. The values are
      // copied out with memcpy because the raw bytes hold no float objects to point at.
      const std::byte* at = raw.data() + (i * channels + c) * scalar;
      if (half) {
        std::uint16_t bits;
        std::memcpy(&bits, at, 2);
        texels[i][Eigen::Index(c)] = float(Eigen::numext::bit_cast<Eigen::half>(bits));
      } else {
        std::memcpy(&texels[i][Eigen::Index(c)], at, 4);
      }
    }
  return texels;
}

std::shared_ptr<Buffer> word_buffer(RenderDevice& device, const std::vector<std::uint32_t>& words) {
  // CopyDst serves the write below and CopySrc the later read_words.
  auto buffer = Buffer::create(device, {"ssgi test words", words.size() * 4,
                                        BufferUsage::Storage | BufferUsage::CopySrc | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(words)));
  return buffer;
}

std::vector<std::uint32_t> read_words(RenderDevice& device, const std::shared_ptr<Buffer>& buffer) {
  const std::vector<std::byte> raw = read_buffer(device, buffer, 0, buffer->size());
  std::vector<std::uint32_t> words(raw.size() / 4);
  std::memcpy(words.data(), raw.data(), words.size() * 4);
  return words;
}

void dispatch(RenderDevice& device, const std::shared_ptr<Pipeline>& pipeline, const std::vector<BoundGroup>& groups,
              std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  CommandEncoder encoder(device, "ssgi test dispatch");
  {
    // The inner scope destroys the pass before finish() is called on the encoder.
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    // The position in groups is the set number, so the common group must be the second entry.
    for (std::size_t i = 0; i < groups.size(); ++i)
      pass.set_bind_group(std::uint32_t(i), groups[i].group, groups[i].dynamic_offsets);
    pass.dispatch_workgroups(x, y, z);
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  device.submit(std::move(commands));
}

}  // namespace render_toolkit_test
