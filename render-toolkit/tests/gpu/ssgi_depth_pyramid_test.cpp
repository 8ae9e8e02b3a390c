/*
 * Runs the two hi-Z compute dispatches on a depth image and checks the mip levels read back from
 * the GPU against a CPU reduction or against values known by hand. The fixture's build does the
 * GPU work: upload, bind, dispatch twice, read back. The tests then each choose a depth image that
 * brings out one property: far padding, the position of a single texel, or 16-bit storage. Depth 0
 * is far and larger values are nearer, so a maximum keeps the nearest depth.
 */
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_reference.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::ssgi::make_ssgi_layouts;
using render_toolkit::ssgi::ScreenSpaceGiPipelines;

class SsgiDepthPyramid : public app_framework_testing::GpuTest {
protected:
  /// The seven levels the two hi-Z dispatches build from a `width` × `height` depth.
  std::vector<DepthLevel> build(const std::vector<float>& depth, std::uint32_t width, std::uint32_t height,
                                TextureFormat format) {
    RenderDevice& gpu = device();
    const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(gpu, format);
    // Rounds each side up to a multiple of 64, so that six halvings divide evenly down to mip 6:
    // 100 gives 163 / 64 * 64 = 128, and mip 6 is 2 texels wide.
    const std::uint32_t base_w = (width + 63) / 64 * 64, base_h = (height + 63) / 64 * 64;
    auto raw_depth = ssgi_texture(gpu, TextureFormat::Depth32Float, width, height, 1, sampled_input,
                                  std::as_bytes(std::span(depth)));
    auto hi_z = ssgi_texture(gpu, format, base_w, base_h, 7);
    auto common = ssgi_common_group(gpu, layouts, ssgi_common(width, height));

    std::vector<BindGroupEntry> first{{0, TextureView::create(raw_depth)}};
    for (std::uint32_t mip = 0; mip < 5; ++mip) first.push_back({mip + 1, mip_view(hi_z, mip)});
    dispatch(gpu, ssgi_pipeline(gpu, layouts, "ssgi_hi_z_pipeline"),
             {{BindGroup::create(gpu, "hi-z", layouts.hi_z_layout, std::move(first)), {}}, {common, common_offsets}},
             base_w / 16, base_h / 16);
    // This group starts from mip 4, which the first dispatch fills, so the two dispatches cannot
    // change places.
    auto second = BindGroup::create(gpu, "hi-z additional", layouts.hi_z_additional_layout,
                                    {{0, mip_view(hi_z, 4)}, {1, mip_view(hi_z, 5)}, {2, mip_view(hi_z, 6)}});
    dispatch(gpu, ssgi_pipeline(gpu, layouts, "ssgi_hi_z_additional_pipeline"),
             {{second, {}}, {common, common_offsets}}, (base_w / 16 + 7) / 8, (base_h / 16 + 7) / 8);

    std::vector<DepthLevel> levels;
    for (std::uint32_t mip = 0; mip < 7; ++mip) {
      DepthLevel level{hi_z->width(mip), hi_z->height(mip), {}};
      for (const Eigen::Vector4f& texel : read_texels(gpu, hi_z, mip)) level.depth.push_back(texel.x());
      levels.push_back(std::move(level));
    }
    return levels;
  }
};

TEST_F(SsgiDepthPyramid, AHundredPixelViewportGivesA128PyramidEqualToTheMaxReductionWithFarPadding) {
  constexpr std::uint32_t n = 100;
  std::mt19937 random(63);
  std::uniform_real_distribution<float> depth_of(0.05f, 1.0f);
  std::vector<float> depth(n * n);
  for (float& d : depth) d = random() % 5 == 0 ? 0.0f : depth_of(random);
  const std::vector<DepthLevel> gpu = build(depth, n, n, TextureFormat::R32Float);
  const std::vector<DepthLevel> cpu = hi_z_reference(depth, n, n);
  ASSERT_EQ(gpu.front().width, 128u);
  EXPECT_EQ(gpu.back().width, 2u);
  EXPECT_EQ(gpu.back().height, 2u);
  for (std::uint32_t y = 0; y < 128; ++y)
    for (std::uint32_t x = 0; x < 128; ++x)
      if (x >= n || y >= n) {
        EXPECT_EQ(gpu[0].at(x, y), 0.0f) << x << ", " << y;
      }
  // A maximum passes one of its inputs on unchanged, so the levels are compared exactly, without a
  // tolerance.
  for (std::size_t mip = 0; mip < 7; ++mip) {
    ASSERT_EQ(gpu[mip].width, cpu[mip].width) << "mip " << mip;
    EXPECT_EQ(gpu[mip].depth, cpu[mip].depth) << "mip " << mip;
  }
}

TEST_F(SsgiDepthPyramid, OneNearTexelReachesItsMip4CellOnly) {
  constexpr std::uint32_t n = 64;
  std::vector<float> depth(n * n, 0.0f);
  depth[21 * n + 37] = 0.75f;
  const std::vector<DepthLevel> gpu = build(depth, n, n, TextureFormat::R32Float);
  // (37, 21) / 16 = (2, 1).
  const DepthLevel& mip4 = gpu[4];
  for (std::uint32_t y = 0; y < mip4.height; ++y)
    for (std::uint32_t x = 0; x < mip4.width; ++x)
      EXPECT_EQ(mip4.at(x, y), x == 2 && y == 1 ? 0.75f : 0.0f) << x << ", " << y;
  // Mip 6 of a 64 × 64 base is a single texel, so it holds the nearest depth of the whole image.
  EXPECT_EQ(gpu[6].at(0, 0), 0.75f);
}

TEST_F(SsgiDepthPyramid, SixteenBitStorageBuildsTheSamePyramidOfHalfExactDepths) {
  constexpr std::uint32_t w = 72, h = 40;
  std::vector<float> depth(w * h);
  // 37 is odd, so 256 consecutive texels take each of the 256 values once; i = 7 gives 259 % 256 =
  // 3, a depth of 3 / 256.
  for (std::uint32_t i = 0; i < w * h; ++i) depth[i] = float((i * 37) % 256) / 256.0f;  // exact in 16 bits
  const std::vector<DepthLevel> gpu = build(depth, w, h, TextureFormat::R16Float);
  const std::vector<DepthLevel> cpu = hi_z_reference(depth, w, h);
  // The sides are padded separately, 72 to 128 and 40 to 64, which makes this pyramid oblong, with
  // a 2 × 1 mip 6.
  ASSERT_EQ(gpu.front().width, 128u);
  ASSERT_EQ(gpu.front().height, 64u);
  for (std::size_t mip = 0; mip < 7; ++mip) EXPECT_EQ(gpu[mip].depth, cpu[mip].depth) << "mip " << mip;
}

}  // namespace render_toolkit_test
