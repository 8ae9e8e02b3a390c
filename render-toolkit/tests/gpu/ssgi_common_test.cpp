/*
 * Runs one compute shader that calls the shared SSGI functions with fixed arguments, and compares
 * what they return with values worked out on the CPU. The test builds a camera, a noise texture
 * and a results buffer, dispatches once, and reads the buffer back as floats. Each function result
 * has its own slot, and the table of cases ties a slot's index to its expected value, so the
 * shader and the table must agree on the numbering. The common constants are bound through the
 * same layout that the SSGI pipelines use.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_harness.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::ssgi::make_ssgi_layouts;
using render_toolkit::ssgi::ScreenSpaceGiPipelines;

class SsgiCommonLibrary : public app_framework_testing::GpuTest {};

/// The infinite reversed-depth perspective: clip z = near, clip w = −z.
Eigen::Matrix4f infinite_reversed_perspective(float focal, float aspect, float near) {
  Eigen::Matrix4f p = Eigen::Matrix4f::Zero();
  p(0, 0) = focal / aspect;
  p(1, 1) = focal;
  // With w = −z the depth is near / distance: 1 at the near plane, falling towards 0 far away. For
  // near 0.1 and view z −2 it is 0.1 / 2 = 0.05, which case 35 expects; case 25 goes the other
  // way, 0.1 / 0.25 = 0.4.
  p(2, 3) = near;
  p(3, 2) = -1.0f;
  return p;
}

TEST_F(SsgiCommonLibrary, TheSharedFunctionsGiveTheirFormulasValues) {
  constexpr std::uint32_t w = 16, h = 8;
  RenderDevice& gpu = device();
  const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(gpu, TextureFormat::R32Float);

  // A camera at (1, 2, 3) turned a quarter about +Y, near plane 0.1.
  const Eigen::Affine3f world_from_view =
      Eigen::Translation3f(1, 2, 3) * Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitY());
  const Eigen::Matrix4f clip_from_view = infinite_reversed_perspective(1.5f, 2.0f, 0.1f);
  SsgiCommon common = ssgi_common(w, h);
  // All six matrices derive from the pose and the projection above, so each stays the inverse of
  // its partner.
  common.view.world_from_view = world_from_view.matrix();
  common.view.view_from_world = world_from_view.inverse().matrix();
  common.view.clip_from_view = clip_from_view;
  common.view.view_from_clip = clip_from_view.inverse();
  common.view.clip_from_world = clip_from_view * common.view.view_from_world;
  common.view.world_from_clip = common.view.clip_from_world.inverse();
  common.sample_data.offset = {0.25f, 0.5f};

  std::vector<Eigen::Vector4f> noise;
  // Red and green hold the texel's column and row in 64ths, so a sample tells which texel was
  // read. With the offset (0.25, 0.5) added and wrapped, 0.34375 is 6/64 + 0.25, column 6, and
  // 0.484375 is 63/64 + 0.5 − 1, row 63. Blue gives 0.9 + 0.25 − 1 = 0.15, alpha 0.1 + 0.5 = 0.6.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.emplace_back(x / 64.0f, y / 64.0f, 0.9f, 0.1f);
  auto layout = BindGroupLayout::create(gpu, "ssgi common values",
                                        {{0, ShaderStages::Compute, StorageBufferBinding{}},
                                         {1, ShaderStages::Compute, SampledTextureBinding{}}});
  auto pipeline = Pipeline::create_compute(
      gpu, {"ssgi common values",
            {{layout, layouts.common_layout}},
            {"render_toolkit_tests/ssgi_common_values", "ssgi_common_values", {}}});
  ASSERT_TRUE(pipeline) << pipeline.error().message();
  auto results = word_buffer(gpu, std::vector<std::uint32_t>(48, 0));
  auto group = BindGroup::create(
      gpu, "ssgi common values", layout,
      {{0, BufferBinding{results}},
       {1, TextureView::create(ssgi_texture(gpu, TextureFormat::Rgba32Float, 64, 64, 1, sampled_input,
                                            std::as_bytes(std::span(noise))))}});
  // The groups follow the order of the pipeline's layouts: the test's own bindings first, then the
  // common constants.
  dispatch(gpu, *pipeline, {{group, {}}, {ssgi_common_group(gpu, layouts, common), common_offsets}}, 1);
  const std::vector<std::uint32_t> words = read_words(gpu, results);
  std::vector<float> v(words.size());
  // The words hold the bits of floats, so they are copied bytewise; a numeric conversion would
  // give other values.
  std::memcpy(v.data(), words.data(), words.size() * 4);

  const Eigen::Vector3f view_point(0.5f, -0.25f, -2.0f);
  const Eigen::Vector3f world_point = world_from_view * view_point;
  const Eigen::Vector4f clip = clip_from_view * view_point.homogeneous();
  const Eigen::Vector3f ndc = clip.head<3>() / clip.w();
  // The transpose of a rotation is its inverse. The quarter turn takes view +Z to world +X, so the
  // world normal +X comes out as +Z in view space.
  const Eigen::Vector3f normal = world_from_view.linear().transpose() * Eigen::Vector3f::UnitX();
  // The value for pixel (10, 20): `noise_q` is about 3.049, so `gradient` comes to about 2.845,
  // and case 20 keeps the fraction, 0.845.
  const double noise_q = 0.06711056 * (10 + 47 * 0.695) + 0.00583715 * (20 + 17 * 0.695);
  const double gradient = 0.25 + 52.9829189 * (noise_q - std::floor(noise_q));
  // The luminance of (2, 4, 6), about 3.719. Cases 6 to 8 expect the colour divided by it, which
  // brings the luminance down to 1 and keeps the ratio of the channels.
  const float lum = 0.2126729f * 2 + 0.7151522f * 4 + 0.0721750f * 6;
  const struct {
    int index;
    double expected;
    const char* what;
  } cases[] = {
      {0, 0.0, "safe_rcp(0)"},
      {1, 0.25, "safe_rcp(4)"},
      {2, 0.0, "infinity is not finite"},
      {3, 0.0, "NaN is not finite"},
      {4, 1.0, "-3e38 is finite"},
      {5, 0.2126729 + 2 * 0.7151522 + 3 * 0.0721750, "Luminance"},
      {6, 2 / lum, "brightness clamp x"},
      {7, 4 / lum, "brightness clamp y"},
      {8, 6 / lum, "brightness clamp z"},
      {9, 0.5, "radical inverse of 1"},
      {10, 0.375, "radical inverse of 6 (110 → 0.011)"},
      {11, 0.5, "box distance forward"},
      {12, 1.5, "box distance backward"},
      {13, 0.5, "safe box distance forward along an axis"},
      {14, 1.5, "safe box distance backward along an axis"},
      {15, 5, "lane of thread 29"},
      {16, 3, "row of thread 29"},
      {17, 300, "packed x"},
      {18, 7, "packed y"},
      {19, 37, "flattened workgroup index"},
      {20, gradient - std::floor(gradient), "interleaved gradient noise"},
      {21, 0.34375, "blue noise red, tiled and shifted"},
      {22, 0.484375, "blue noise green"},
      {23, 0.15, "blue noise blue"},
      {24, 0.6, "blue noise alpha"},
      {25, 0.4, "view distance of depth 0.25"},
      {26, view_point.x(), "view point x"},
      {27, view_point.y(), "view point y"},
      {28, view_point.z(), "view point z"},
      {29, world_point.x(), "world point x"},
      {30, world_point.y(), "world point y"},
      {31, world_point.z(), "world point z"},
      {32, ndc.x(), "world point to NDC x"},
      {33, ndc.y(), "world point to NDC y"},
      {34, ndc.z(), "world point to NDC z"},
      {35, 0.05, "NDC depth at view z −2"},
      {36, normal.x(), "view normal x"},
      {37, normal.y(), "view normal y"},
      {38, normal.z(), "view normal z"},
      {39, 65535, "Luminance is clamped"},
      {40, 5, "largest component"},
      {41, 1, "view direction in NDC x"},
      {42, 0, "view direction in NDC y"},
      {43, 0, "view direction in NDC z"},
      {44, 3.5 / w, "viewport u"},
      {45, 1.5 / h, "viewport v"},
  };
  // The tolerance is absolute near zero and relative for large values: 1e-5 for an expected 0,
  // about 0.66 for 65535.
  for (const auto& c : cases) EXPECT_NEAR(v[c.index], c.expected, 1e-5 + 1e-5 * std::abs(c.expected)) << c.what;
}

}  // namespace render_toolkit_test
