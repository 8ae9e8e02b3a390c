/*
 * Compresses a generated picture to BC3 with its mip chain, uploads the blocks and compares what
 * the GPU samples with what libsquish decodes from the same bytes. Because both sides read
 * identical blocks, compression loss cancels out, and a difference points to decoding, level
 * offsets or the upload. GPU texels come back through a compute pass that writes them to a storage
 * buffer, one level at a time. The whole run is done for the linear and the sRGB format.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <squish.h>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/io/block_compression.hpp"

namespace {

using app_framework_testing::GpuTest;
using namespace app_framework::render;
using namespace render_toolkit::io::texture;

/// A 37 × 21 picture of gradients, stripes and a varying alpha: neither side a multiple of 4.
std::vector<std::byte> picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::byte> pixels(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::byte* p = pixels.data() + (std::size_t{y} * w + x) * 4;
      // The gradients divide by w − 1 and h − 1, so both sides must be at least 2.
      p[0] = std::byte{static_cast<std::uint8_t>(x * 255 / (w - 1))};
      // Cells 3 texels wide and 2 high put hard edges inside the 4 × 4 blocks, not just along
      // their borders.
      p[1] = std::byte{static_cast<std::uint8_t>((x / 3 + y / 2) % 2 ? 230 : 20)};
      p[2] = std::byte{static_cast<std::uint8_t>(y * 255 / (h - 1))};
      // Alpha falls by 5 a column and reaches 0 at column 51; a picture wider than 52 columns
      // would wrap round.
      p[3] = std::byte{static_cast<std::uint8_t>(255 - x * 5)};
    }
  return pixels;
}

/// The texels of every level of `texture`'s image, as a compute pass fetches them (RGBA in
/// [0, 1], row-major per level, levels in turn).
std::vector<std::vector<std::array<float, 4>>> sampled_levels(RenderDevice& gpu, const std::shared_ptr<Texture>& texture) {
  // The binding numbers and kinds have to match what the level_texels shader declares, and the
  // bind group made for each level below fills the same three slots.
  auto layout = BindGroupLayout::create(gpu, "level texels",
                                        {{0, ShaderStages::Compute, SampledTextureBinding{}},
                                         {1, ShaderStages::Compute, SamplerBinding{}},
                                         {2, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = Pipeline::create_compute(gpu, {"level texels",
                                                 {{layout}, PushConstantRange{ShaderStages::Compute, 4}},
                                                 {"render_toolkit_tests/level_texels", "level_texels", {}}});
  // An ASSERT would not compile in a function that returns a value. The empty result returned
  // below makes the caller's check on the level count fail instead.
  EXPECT_TRUE(pipeline) << pipeline.error().message();
  std::vector<std::vector<std::array<float, 4>>> levels;
  if (!pipeline) return levels;
  auto view = TextureView::create(texture, {.label = "bc3"});
  auto nearest = Sampler::create(gpu, {});
  for (std::uint32_t mip = 0; mip < texture->mips(); ++mip) {
    const std::uint32_t w = texture->width(mip), h = texture->height(mip);
    // Sixteen bytes a texel: four 32-bit floats.
    const std::uint64_t bytes = std::uint64_t{w} * h * 16;
    auto output = Buffer::create(gpu, {"texels", bytes, BufferUsage::Storage | BufferUsage::CopySrc});
    CommandEncoder encoder(gpu, "level texels");
    {
      // The inner scope ends the pass before finish is called on the encoder it records into.
      ComputePass pass = encoder.begin_compute_pass();
      pass.set_pipeline(*pipeline);
      // A signed 32-bit level fills exactly the 4 bytes of the push constant range declared for
      // the pipeline.
      const std::int32_t level = static_cast<std::int32_t>(mip);
      pass.set_push_constants(0, std::as_bytes(std::span(&level, 1)));
      pass.set_bind_group(0, BindGroup::create(gpu, "level texels", layout,
                                               {{0, view}, {1, nearest}, {2, BufferBinding{output}}}));
      // Rounded up so that partial groups at the right and bottom edges still run: a side of 10
      // texels gets 2 groups. The 8 must equal the shader's workgroup size.
      pass.dispatch_workgroups((w + 7) / 8, (h + 7) / 8);
    }
    std::vector<CommandBuffer> commands;
    commands.push_back(encoder.finish());
    gpu.submit(std::move(commands));
    const std::vector<std::byte> read = read_buffer(gpu, output, 0, bytes);
    // A std::array of four floats has no padding here, so the buffer's bytes can be copied over
    // the whole level in one go.
    levels.emplace_back(std::size_t{w} * h);
    std::memcpy(levels.back().data(), read.data(), bytes);
  }
  return levels;
}

/// The sRGB encoding of a linear value, which is what the blocks of an sRGB texture hold.
float linear_to_srgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

class Bc3Sampling : public GpuTest {};

TEST_F(Bc3Sampling, EveryTexelOfEveryLevelIsWithinOneStepOfLibsquishsDecoding) {
  constexpr std::uint32_t width = 37, height = 21;
  RenderDevice& gpu = device();
  for (const bool srgb : {false, true}) {
    SCOPED_TRACE(srgb ? "sRGB" : "linear");
    auto compressed = compress_rgba8_raw_to_gpu_with_mips(picture(width, height), width, height, srgb);
    ASSERT_TRUE(compressed);
    const app_framework::image::Image image = image_from_compressed(*compressed, app_framework::image::RenderAssetUsages::RenderWorld);
    EXPECT_EQ(image.format, srgb ? TextureFormat::Bc3RgbaUnormSrgb : TextureFormat::Bc3RgbaUnorm);
    ASSERT_EQ(image.mip_level_count, 6u);  // 40×24 … 1×1
    ASSERT_EQ(image.data.size(), image.byte_size());

    auto texture = Texture::create(gpu, image.texture_descriptor());
    std::vector<std::span<const std::byte>> level_blocks;
    std::size_t offset = 0;
    for (std::uint32_t mip = 0; mip < image.mip_level_count; ++mip) {
      // Levels lie one after another, largest first, in whole blocks of 16 bytes: a 10 × 6 level
      // takes 3 × 2 blocks, 96 bytes. A wrong size here would shift all later levels.
      const std::size_t bytes = level_bytes(image.format, texture->width(mip), texture->height(mip));
      // A view into image.data, used again for the libsquish decoding, so the image has to outlive
      // it.
      level_blocks.push_back(std::span(image.data).subspan(offset, bytes));
      write_texture(gpu, texture, mip, 0, level_blocks.back());
      offset += bytes;
    }
    const auto levels = sampled_levels(gpu, texture);
    ASSERT_EQ(levels.size(), image.mip_level_count);

    for (std::uint32_t mip = 0; mip < image.mip_level_count; ++mip) {
      const std::uint32_t w = texture->width(mip), h = texture->height(mip);
      // Decoding covers whole blocks, so a side of 5 becomes 8. Rows in `decoded` are therefore w4
      // texels apart while the sampled rows are w apart, and the padding is not compared.
      const std::uint32_t w4 = (w + 3) / 4 * 4, h4 = (h + 3) / 4 * 4;
      std::vector<std::uint8_t> decoded(std::size_t{w4} * h4 * 4);
      squish::DecompressImage(decoded.data(), static_cast<int>(w4), static_cast<int>(h4), level_blocks[mip].data(),
                              squish::kDxt5);
      // Keeping only the largest error gives one failure per level instead of one per channel.
      float worst = 0.0f;
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) {
            const float expected = decoded[(std::size_t{y} * w4 + x) * 4 + c] / 255.0f;
            float sampled = levels[mip][std::size_t{y} * w + x][c];
            // Sampling an sRGB texture returns linear colour, while libsquish returns the stored
            // bytes, so colour is encoded again before comparing. Alpha is stored linearly and
            // stays as it is.
            if (srgb && c < 3) sampled = linear_to_srgb(sampled);
            worst = std::max(worst, std::abs(sampled - expected));
          }
      // Decoders may round the interpolated colours one step apart; through the sRGB curve
      // (applied before or after interpolation) they may differ by one step more.
      EXPECT_LE(worst, (srgb ? 2.0f : 1.0f) / 255.0f + 1e-5f) << "mip " << mip;
    }
  }
}

}  // namespace
