#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/transfer.hpp"
#include "support/gpu_test.hpp"

namespace app_framework_test {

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

TEST_F(TextureTest, ClearingABufferZeroesOnlyItsRange) {
  RenderDevice& gpu = device();
  auto buffer = Buffer::create(gpu, {"cleared", 32, BufferUsage::CopyDst | BufferUsage::CopySrc});
  std::vector<std::uint32_t> ones(8, 0xffffffffu);
  write_buffer(gpu, buffer, 0, std::as_bytes(std::span(ones)));
  CommandEncoder encoder(gpu, "clear");
  encoder.clear_buffer(buffer, 8, 16);
  EXPECT_THROW(encoder.clear_buffer(buffer, 30, 4), tarven_utils::Fault);
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  std::vector<std::uint32_t> read(8);
  std::memcpy(read.data(), read_buffer(gpu, buffer, 0, 32).data(), 32);
  EXPECT_EQ(read, (std::vector<std::uint32_t>{~0u, ~0u, 0, 0, 0, 0, ~0u, ~0u}));
}

TEST_F(TextureTest, ADeviceThatMustBeAGpuIsNotFoundOnlavapipe) {
  RenderCreation creation;
  creation.validation = false;
  creation.allow_cpu_device = false;
  const auto created = RenderDevice::create(creation);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), "No Vulkan 1.3 device with a graphics and compute queue was found");
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST_F(TextureTest, ACompletionCallbackRunsOnceTheWorkBeforeItHasFinished) {
  RenderDevice& gpu = device();
  int calls = 0;
  gpu.on_submitted_work_done([&] { ++calls; });
  EXPECT_EQ(calls, 1) << "nothing was in flight";
  auto buffer = Buffer::create(gpu, {"written", 16, BufferUsage::CopyDst});
  const std::uint32_t words[4] = {1, 2, 3, 4};
  write_buffer(gpu, buffer, 0, std::as_bytes(std::span(words)));
  gpu.on_submitted_work_done([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  gpu.wait_idle();
  EXPECT_EQ(calls, 2);
  gpu.poll();
  EXPECT_EQ(calls, 2);
}

}  // namespace app_framework_test
