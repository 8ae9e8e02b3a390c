/*
 * Draws a known 16 × 16 ramp of depths through the depth post-process pipeline into a float target
 * and compares each texel with the ramp times the colour scale. The settings buffer holds two
 * blocks with different scales, so the picture also tells which block the dynamic offset picked.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"
#include "support/shader_harness.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::depth_utils::DepthRenderSettings;

class DepthPostProcessingShader : public app_framework_testing::GpuTest {};

TEST_F(DepthPostProcessingShader, ShowsTheDepthTimesTheColourScaleAsOpaqueGrey) {
  constexpr std::uint32_t n = 16;
  RenderDevice& gpu = device();
  std::vector<float> depths;
  // A different depth in each texel, from 0 to 255 / 256, so a flipped or shifted lookup shows as
  // well.
  for (std::uint32_t i = 0; i < n * n; ++i) depths.push_back(static_cast<float>(i) / (n * n));
  const auto pipeline = render_toolkit::depth_utils::make_depth_post_process_pipeline(gpu);
  // The settings at a dynamic offset past a first block, as a second view's would be.
  const std::uint32_t offset = 256;
  auto settings = Buffer::create(gpu, {"depth settings", 512, BufferUsage::Uniform | BufferUsage::CopyDst});
  const DepthRenderSettings first{9.0f}, second{2.5f};
  write_buffer(gpu, settings, 0, std::as_bytes(std::span(&first, 1)));
  write_buffer(gpu, settings, offset, std::as_bytes(std::span(&second, 1)));
  auto group = BindGroup::create(gpu, "depth_post_process_bind_group", pipeline.layout,
                                 {{0, depth_texture(gpu, n, depths)},
                                  {1, pipeline.sampler},
                                  {2, BufferBinding{settings, 0, sizeof(DepthRenderSettings)}}});
  // The float target keeps values above 1: texel 200 is 0.78125 · 2.5 = 1.953, where the block at
  // offset 0 would give 7.03.
  const auto out = draw_fullscreen(gpu, pipeline.specialize(TextureFormat::Rgba32Float), group, {offset}, n);
  for (std::uint32_t i = 0; i < n * n; ++i) {
    const float d = depths[i] * 2.5f;
    EXPECT_LT((out[0][i] - Eigen::Vector4f(d, d, d, 1)).cwiseAbs().maxCoeff(), 1e-3f) << "texel " << i;
  }
}

}  // namespace render_toolkit_test
