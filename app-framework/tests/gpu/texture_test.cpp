#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;

class TextureTest : public GpuTest {};

namespace {

std::vector<float> floats_of(const std::vector<std::byte>& bytes) {
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

/// The mean of each 2×2 block of a size×size square.
std::vector<float> halved(const std::vector<float>& values, std::uint32_t size) {
  const std::uint32_t half = size / 2;
  std::vector<float> out(half * half);
  for (std::uint32_t y = 0; y < half; ++y)
    for (std::uint32_t x = 0; x < half; ++x)
      out[y * half + x] = (values[2 * y * size + 2 * x] + values[2 * y * size + 2 * x + 1] +
                           values[(2 * y + 1) * size + 2 * x] + values[(2 * y + 1) * size + 2 * x + 1]) *
                          0.25f;
  return out;
}

}  // namespace

TEST_F(TextureTest, AMipChainOfEveryCubeFaceIsBuiltPassByPassWithEachMipInItsOwnLayout) {
  constexpr std::uint32_t size = 16, mips = 4, layers = 6;
  RenderDevice& gpu = device();
  auto texture = Texture::create(gpu, {"mip chain", {size, size, layers}, mips, TextureFormat::R32Float,
                                       TextureUsage::CopyDst | TextureUsage::CopySrc | TextureUsage::TextureBinding |
                                           TextureUsage::StorageBinding});
  // Whole numbers keep every mean exact.
  std::vector<std::vector<float>> expected(layers);
  for (std::uint32_t layer = 0; layer < layers; ++layer) {
    expected[layer].resize(size * size);
    for (std::uint32_t i = 0; i < size * size; ++i) expected[layer][i] = static_cast<float>((i * 7 + layer * 13) % 64);
    write_texture(gpu, texture, 0, layer, std::as_bytes(std::span(expected[layer])));
  }

  auto layout = BindGroupLayout::create(gpu, "downsample",
                                        {{0, ShaderStages::Compute, SampledTextureBinding{}},
                                         {1, ShaderStages::Compute, SamplerBinding{}},
                                         {2, ShaderStages::Compute, StorageTextureBinding{}}});
  auto pipeline = Pipeline::create_compute(gpu, {"downsample", {{layout}, {}}, {"app_framework_tests/downsample", "downsample", {}}});
  ASSERT_TRUE(pipeline) << pipeline.error().message();
  auto nearest = Sampler::create(gpu, {});
  CommandEncoder encoder(gpu, "downsample");
  {
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(*pipeline);
    for (std::uint32_t mip = 1; mip < mips; ++mip) {
      TextureViewDescriptor source{.label = "source", .dimension = TextureViewDimension::D2Array,
                                   .base_mip_level = mip - 1, .mip_level_count = 1};
      TextureViewDescriptor destination{.label = "destination", .dimension = TextureViewDimension::D2Array,
                                        .base_mip_level = mip, .mip_level_count = 1};
      pass.set_bind_group(0, BindGroup::create(gpu, "downsample", layout,
                                               {{0, TextureView::create(texture, source)},
                                                {1, nearest},
                                                {2, TextureView::create(texture, destination)}}));
      const std::uint32_t groups = ((size >> mip) + 3) / 4;  // 4×4 invocations a group
      pass.dispatch_workgroups(groups, groups, layers);
    }
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));

  for (std::uint32_t layer = 0; layer < layers; ++layer) {
    std::vector<float> level = expected[layer];
    for (std::uint32_t mip = 1; mip < mips; ++mip) {
      level = halved(level, size >> (mip - 1));
      EXPECT_EQ(floats_of(read_texture(gpu, texture, mip, layer)), level) << "mip " << mip << " of layer " << layer;
    }
  }
  // A cube view sees six faces; one of a non-square texture is refused.
  EXPECT_EQ(TextureView::create(texture, {.label = "cube", .dimension = TextureViewDimension::Cube})->layer_count(), 6u);
  auto flat = Texture::create(gpu, {"flat", {8, 4, 6}, 1, TextureFormat::R32Float, TextureUsage::TextureBinding});
  EXPECT_THROW(TextureView::create(flat, {.label = "cube", .dimension = TextureViewDimension::Cube}), tarven_utils::Fault);
  EXPECT_THROW(TextureView::create(texture, {.label = "past", .base_mip_level = mips}), tarven_utils::Fault);
}

TEST_F(TextureTest, SixteenBitUnsignedTexelsKeepEveryBitThroughUploadAndReadBack) {
  // Odd width: rows of 2-byte texels are padded to the copy alignment on the way.
  constexpr std::uint32_t width = 5, height = 3;
  std::vector<std::uint16_t> texels(width * height);
  for (std::uint32_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint16_t>(i * 4681u + (i % 2) * 0x8000u);
  texels.back() = 0xFFFF;
  auto texture = Texture::create(device(), {"r16 uint", {width, height, 1}, 1, TextureFormat::R16Uint,
                                            TextureUsage::TextureBinding | TextureUsage::CopyDst | TextureUsage::CopySrc});
  write_texture(device(), texture, 0, 0, std::as_bytes(std::span(texels)));
  const std::vector<std::byte> back = read_texture(device(), texture, 0);
  ASSERT_EQ(back.size(), texels.size() * 2);
  std::vector<std::uint16_t> values(texels.size());
  std::memcpy(values.data(), back.data(), back.size());
  EXPECT_EQ(values, texels);
}

}  // namespace app_framework_test
