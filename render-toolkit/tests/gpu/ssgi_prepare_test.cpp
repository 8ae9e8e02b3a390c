// The reprojection of last frame's light against its CPU reference.
#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_frame.hpp"
#include "support/ssgi_frame_textures.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_trace_reference.hpp"

namespace render_toolkit_test::ssgi_prepare_test {

using namespace app_framework::render;

class SsgiPrepare : public app_framework_testing::GpuTest {};

namespace {

/// `prepare` over `frame` with last frame's light `previous`: the reprojected texels.
Texels run_prepare(RenderDevice& device, const SsgiFrame& frame, const Texels& previous) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const std::uint32_t w = frame.width, h = frame.height;
  const auto out = rgba16_target(device, w, h);
  auto group = BindGroup::create(device, "prepare_bind_group", layouts.prepare_layout,
                                 {{0, depth_input(device, w, h, frame.depth)},
                                  {1, rgba_input(device, w, h, previous)},
                                  {2, TextureView::create(out)}});
  dispatch(device, ssgi_pipeline(device, layouts, "ssgi_prepare_pipeline"),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}}, (w + 7) / 8, (h + 7) / 8);
  return read_texels(device, out);
}

/// A distinct light per texel of a `size` × `size` view: (x, y) / size in red and green.
Texels texel_coordinates(std::uint32_t size) {
  Texels light;
  for (std::uint32_t y = 0; y < size; ++y)
    for (std::uint32_t x = 0; x < size; ++x) light.emplace_back(x / float(size), y / float(size), 0.25f, 1.0f);
  return light;
}

}  // namespace

TEST_F(SsgiPrepare, AMovedCameraReadsLastFramesLightWhereEachSurfacePointWas) {
  constexpr std::uint32_t n = 32;
  SsgiFrame frame = make_frame(n, n, {0.0f, 1.0f, 3.0f}, {0.0f, 0.5f, 0.0f});
  trace_planes(frame, {{Eigen::Vector3f::UnitY(), 0.0f, {}}, {Eigen::Vector3f::UnitZ(), -2.0f, {}}});
  // Last frame the camera stood to the right and higher.
  const ViewUniform last = view_uniform(n, n, {0.4f, 1.2f, 3.2f}, {0.1f, 0.5f, 0.0f});
  frame.common.view_prev = {last.clip_from_world, last.view_from_world};
  const Texels previous = texel_coordinates(n);

  const Texels gpu = run_prepare(device(), frame, previous);
  int moved = 0, outside = 0;
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const Eigen::Vector2i p(static_cast<int>(x), static_cast<int>(y));
      const Eigen::Vector4f expected = ssgi_ref::prepare(frame, previous, p);
      EXPECT_LT((gpu[frame.index(p)] - expected).cwiseAbs().maxCoeff(), 1e-3f) << "pixel " << x << ", " << y;
      if (frame.depth[frame.index(p)] <= 0.0f) continue;
      if (expected.isZero()) ++outside;
      else if (expected != previous[frame.index(p)]) ++moved;
    }
  EXPECT_GT(moved, 400) << "most surface points were elsewhere last frame";
  EXPECT_GT(outside, 10) << "some were outside last frame's view";
}

TEST_F(SsgiPrepare, SkyAndAPointThatReprojectsToUOfOneGetNoLight) {
  // Identity matrices: world = (NDC, depth). Last frame's view was shifted by half a
  // texel (1/32 in NDC): pixel x lands on the left edge of texel x + 1, and pixel 31
  // exactly on u = 1.
  constexpr std::uint32_t n = 32;
  SsgiFrame frame;
  frame.width = frame.height = n;
  frame.common = ssgi_common(n, n);
  frame.common.view_prev.clip_from_world(0, 3) = 1.0f / n;
  frame.depth.assign(n * n, 0.5f);
  frame.depth[frame.index({5, 7})] = 0.0f;
  const Texels previous = texel_coordinates(n);

  const Texels gpu = run_prepare(device(), frame, previous);
  EXPECT_EQ(gpu[frame.index({30, 4})], previous[frame.index({31, 4})]);
  EXPECT_EQ(gpu[frame.index({31, 4})], Eigen::Vector4f::Zero()) << "u = 1 is outside [0, 1)";
  EXPECT_EQ(gpu[frame.index({5, 7})], Eigen::Vector4f::Zero()) << "sky";
  EXPECT_EQ(gpu[frame.index({4, 7})], previous[frame.index({5, 7})]);
}

}  // namespace render_toolkit_test::ssgi_prepare_test
