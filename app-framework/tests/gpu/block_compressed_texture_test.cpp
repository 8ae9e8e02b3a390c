/*
 * Uploads textures in block-compressed and 16-bit formats and checks that shaders read the values
 * the bytes stand for. Two tests add an Image to the app's assets, run an update so that the
 * render world gets its GpuImage, and fetch chosen texels through a compute pass that writes to a
 * storage buffer. The expected colours are worked out on the CPU from the encoded values. The last
 * test works on the device directly: it writes and reads back mip levels and checks that copies
 * not made of whole blocks are refused.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework::render;
using app_framework::asset::Assets;
using app_framework::asset::Handle;
using app_framework::image::Image;

namespace {

/// The texels at (x, y, mip) of a 2-D texture, as a compute pass fetches them.
std::vector<std::array<float, 4>> fetch_texels(RenderDevice& gpu, const GpuImage& image,
                                               const std::vector<std::array<std::int32_t, 4>>& coords) {
  // A coordinate is four 32-bit integers and a texel four floats, 16 bytes each, so both arrays
  // can be copied byte for byte.
  const std::uint64_t in_bytes = coords.size() * 16, out_bytes = coords.size() * 16;
  auto input = Buffer::create(gpu, {"coordinates", in_bytes, BufferUsage::Storage | BufferUsage::CopyDst});
  auto output = Buffer::create(gpu, {"texels", out_bytes, BufferUsage::Storage | BufferUsage::CopySrc});
  write_buffer(gpu, input, 0, std::as_bytes(std::span(coords)));
  auto layout = BindGroupLayout::create(gpu, "fetch texels",
                                        {{0, ShaderStages::Compute, SampledTextureBinding{}},
                                         {1, ShaderStages::Compute, SamplerBinding{}},
                                         {2, ShaderStages::Compute, StorageBufferBinding{.read_only = true}},
                                         {3, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = Pipeline::create_compute(
      gpu, {"fetch texels", {{layout}, {}}, {"app_framework_tests/fetch_texels", "fetch_texels", {}}});
  // ASSERT_TRUE needs a function that returns void, so failure is recorded here and zeroed texels
  // of the right count are returned, which keeps the caller's indexing valid.
  EXPECT_TRUE(pipeline) << pipeline.error().message();
  std::vector<std::array<float, 4>> texels(coords.size());
  if (!pipeline) return texels;
  CommandEncoder encoder(gpu, "fetch texels");
  {
    // The pass lives in its own scope, so it is gone before the encoder is finished.
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(*pipeline);
    pass.set_bind_group(0, BindGroup::create(gpu, "fetch texels", layout,
                                             {{0, image.view},
                                              {1, image.sampler},
                                              {2, BufferBinding{input}},
                                              {3, BufferBinding{output}}}));
    // Rounds up to whole groups of 64 coordinates: 7 give one group, 65 give two.
    pass.dispatch_workgroups(static_cast<std::uint32_t>((coords.size() + 63) / 64));
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  const std::vector<std::byte> bytes = read_buffer(gpu, output, 0, out_bytes);
  std::memcpy(texels.data(), bytes.data(), out_bytes);
  return texels;
}

/// A BC3 block of one colour: alpha endpoints both `a` (all indices 0), colour endpoints
/// both the RGB565 value `rgb565` (all indices 0).
std::array<std::byte, 16> flat_block(std::uint8_t a, std::uint16_t rgb565) {
  // Zeroed bytes give all indices the value 0, which picks the first endpoint, so the 16 texels
  // share one colour and one alpha.
  std::array<std::byte, 16> block{};
  block[0] = block[1] = std::byte{a};
  block[8] = block[10] = std::byte{static_cast<std::uint8_t>(rgb565 & 0xff)};
  block[9] = block[11] = std::byte{static_cast<std::uint8_t>(rgb565 >> 8)};
  return block;
}

/// An RGB565 channel of `bits` bits widened to 8 by repeating its high bits.
float widened(std::uint32_t value, int bits) {
  // For 5 bits the shifts are 3 left and 2 right, so 16 becomes 132 and 31 becomes 255; for 6 bits
  // they are 2 and 4.
  return static_cast<float>((value << (8 - bits)) | (value >> (2 * bits - 8))) / 255.0f;
}

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// One update carries the image to the render world. The pointer leads into that world's assets, so
// callers finish with it before they update the app again.
const GpuImage* uploaded(app_framework::app::App& app, const Handle<Image>& handle) {
  app.update();
  return render_app(app).world().resource<RenderAssets<GpuImage>>().get(handle.id());
}

}  // namespace

class BlockCompressedTexture : public GpuTest {};

TEST_F(BlockCompressedTexture, EveryLevelOfABc3ImageUploadsAndSamplesAsItsBlocksDecode) {
  // 8×8 with levels 8×8 (four blocks), 4×4, 2×2 and 1×1 (a block each); every level one
  // colour, the 8×8 level one colour per block.
  struct Colour {
    std::uint8_t alpha;
    std::uint16_t rgb565;
  };
  // In the order of the data: the four blocks of level 0, then one block for each smaller level.
  // The coordinates below follow the same order, so index i means the same block in both.
  const Colour colours[7] = {{255, 0xf800}, {128, 0x07e0}, {64, 0x001f}, {0, 0x8208},
                             {200, 0xffff}, {17, 0x4a69}, {255, 0x0000}};
  auto& app = make_app();
  for (const TextureFormat format : {TextureFormat::Bc3RgbaUnorm, TextureFormat::Bc3RgbaUnormSrgb}) {
    SCOPED_TRACE(format == TextureFormat::Bc3RgbaUnorm ? "linear" : "sRGB");
    Image image;
    image.width = image.height = 8;
    image.mip_level_count = 4;
    image.format = format;
    for (const Colour& c : colours) {
      const std::array<std::byte, 16> block = flat_block(c.alpha, c.rgb565);
      image.data.insert(image.data.end(), block.begin(), block.end());
    }
    // Seven blocks of 16 bytes make 112; the 2×2 and 1×1 levels still take a full block.
    ASSERT_EQ(image.data.size(), image.byte_size());
    const Handle<Image> handle = app.world().resource<Assets<Image>>().add(std::move(image));
    const GpuImage* gpu_image = uploaded(app, handle);
    ASSERT_NE(gpu_image, nullptr);
    EXPECT_EQ(gpu_image->texture->mips(), 4u);

    // One texel inside each block: the four of level 0 (row-major blocks), then one per level.
    const std::vector<std::array<std::int32_t, 4>> coords = {{1, 2, 0, 0}, {5, 0, 0, 0}, {3, 7, 0, 0}, {6, 6, 0, 0},
                                                             {3, 3, 1, 0}, {1, 0, 2, 0}, {0, 0, 3, 0}};
    const std::vector<std::array<float, 4>> texels = fetch_texels(device_of(app), *gpu_image, coords);
    for (std::size_t i = 0; i < coords.size(); ++i) {
      const Colour& c = colours[i];
      std::array<float, 3> rgb = {widened(c.rgb565 >> 11, 5), widened((c.rgb565 >> 5) & 0x3f, 6),
                                  widened(c.rgb565 & 0x1f, 5)};
      // The sRGB format decodes colour to linear when it is read; alpha is left as it is, so its
      // check is the same for both formats.
      if (format == TextureFormat::Bc3RgbaUnormSrgb)
        for (float& v : rgb) v = srgb_to_linear(v);
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(texels[i][channel], rgb[channel], 1e-3f) << "block " << i << " channel " << channel;
      EXPECT_NEAR(texels[i][3], c.alpha / 255.0f, 1e-6f) << "block " << i;
    }
  }
}

TEST_F(BlockCompressedTexture, SixteenBitUnormTexelsSampleAsTheirValueOver65535) {
  // Neighbours such as 65534 and 65535 differ by about 1.5e-5 after division, well above the
  // tolerance of 1e-6, so a loss to fewer bits would show.
  const std::uint16_t values[2][4] = {{0, 65535, 32768, 1000}, {65535, 1, 12345, 65534}};
  Image image;
  image.width = 2;
  image.height = 1;
  image.format = TextureFormat::Rgba16Unorm;
  image.data.resize(sizeof(values));
  std::memcpy(image.data.data(), values, sizeof(values));
  auto& app = make_app();
  const Handle<Image> handle = app.world().resource<Assets<Image>>().add(std::move(image));
  const GpuImage* gpu_image = uploaded(app, handle);
  ASSERT_NE(gpu_image, nullptr);
  const std::vector<std::array<float, 4>> texels = fetch_texels(device_of(app), *gpu_image, {{0, 0, 0, 0}, {1, 0, 0, 0}});
  for (int x = 0; x < 2; ++x)
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_NEAR(texels[x][channel], values[x][channel] / 65535.0f, 1e-6f) << "texel " << x << " channel " << channel;
}

TEST_F(BlockCompressedTexture, LevelsReadBackAsTheirBlocksAndCopiesMustCoverWholeBlocks) {
  RenderDevice& gpu = device();
  auto texture = Texture::create(gpu, {"bc3", {8, 4, 1}, 3, TextureFormat::Bc3RgbaUnorm,
                                       TextureUsage::CopyDst | TextureUsage::CopySrc | TextureUsage::TextureBinding});
  // 8×4 (two blocks), 4×2 and 2×1 (a block each).
  std::vector<std::byte> blocks(4 * 16);
  // The factor 13 is odd, so the 64 bytes are all different and swapped or shifted blocks would
  // show.
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = std::byte{static_cast<std::uint8_t>(i * 13 + 5)};
  write_texture(gpu, texture, 0, 0, std::span(blocks).first(32));
  // A 4×2 level covers half a block but takes all 16 bytes of it.
  write_texture(gpu, texture, 1, 0, std::span(blocks).subspan(32, 16));
  write_texture(gpu, texture, 2, 0, std::span(blocks).subspan(48, 16));
  EXPECT_EQ(read_texture(gpu, texture, 0, 0), std::vector<std::byte>(blocks.begin(), blocks.begin() + 32));
  EXPECT_EQ(read_texture(gpu, texture, 2, 0), std::vector<std::byte>(blocks.begin() + 48, blocks.end()));
  // A level takes its blocks, not its texels.
  EXPECT_THROW(write_texture(gpu, texture, 1, 0, std::span(blocks).first(8 * 4)), tarven_utils::Fault);

  // The refusals come while the copies are being recorded, so nothing here is finished or
  // submitted.
  auto staging = Buffer::create(gpu, {"blocks", 64, BufferUsage::MapWrite});
  CommandEncoder encoder(gpu, "misaligned");
  // Starting inside a block, or ending inside one short of the level's edge, is refused.
  EXPECT_THROW(encoder.copy_buffer_to_texture({staging, 0, 16, 0}, {texture, 0, 2, 0, 0}, {4, 4, 1}),
               tarven_utils::Fault);
  // This copy ends at x = 2, inside the first block, while the level runs on to x = 8.
  EXPECT_THROW(encoder.copy_buffer_to_texture({staging, 0, 16, 0}, {texture, 0, 0, 0, 0}, {2, 4, 1}),
               tarven_utils::Fault);
  // A row of blocks takes 16 bytes a block; rows between images count whole blocks.
  EXPECT_THROW(encoder.copy_buffer_to_texture({staging, 0, 8, 0}, {texture, 0, 0, 0, 0}, {4, 4, 1}),
               tarven_utils::Fault);
  // Two rows of texels are half a block high; a whole one needs four.
  EXPECT_THROW(encoder.copy_buffer_to_texture({staging, 0, 16, 2}, {texture, 0, 0, 0, 0}, {4, 4, 1}),
               tarven_utils::Fault);
}

}  // namespace app_framework_test
