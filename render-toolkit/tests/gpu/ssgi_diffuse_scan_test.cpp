// The indirect-diffuse scan against its CPU reference: a floor lit by a bright wall
// behind it, scanned with one, two and three slices, and a pixel with nothing around it.
#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_frame.hpp"
#include "support/ssgi_frame_textures.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_trace_reference.hpp"

namespace render_toolkit_test::ssgi_diffuse_scan_test {

using namespace app_framework::render;

class SsgiDiffuseScan : public app_framework_testing::GpuTest {};

namespace {

Texels run_ssid(RenderDevice& device, const SsgiFrame& frame, const SsgiLists& lists) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const SsgiFrameTextures in = upload_frame(device, frame);
  const auto ssid = rgba16_target(device, frame.width, frame.height);
  auto group = BindGroup::create(device, "ssid_bind_group", layouts.ssid_layout,
                                 {{0, in.normals},
                                  {1, in.hi_z},
                                  {2, in.radiance},
                                  {3, in.blue_noise},
                                  {4, BufferBinding{lists.ray_list}},
                                  {5, BufferBinding{lists.counters}},
                                  {6, TextureView::create(ssid)}});
  dispatch(device, ssgi_pipeline(device, layouts, "ssid_pipeline"),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}},
           std::max(1u, ray_groups(lists)));
  return read_texels(device, ssid);
}

}  // namespace

TEST_F(SsgiDiffuseScan, ASurfaceAmongSkyIsUnlitAndUnoccluded) {
  SsgiFrame frame = make_frame(32, 32, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero());
  const Eigen::Vector2i p(16, 16);
  frame.depth[frame.index(p)] = 0.5f;
  frame.normals[frame.index(p)] = {0.5f, 0.5f, 1.0f, float(indirect_bit | glossy_bit)};
  frame.surface_tags[frame.index(p)] = float((indirect_bit | glossy_bit) << 8 | 128);
  frame.radiance.assign(frame.radiance.size(), Eigen::Vector4f(5.0f, 5.0f, 5.0f, 1.0f));
  frame.hi_z = hi_z_reference(frame.depth, frame.width, frame.height);
  const SsgiLists lists = make_lists(device(), frame, {p}, {});
  const Texels gpu = run_ssid(device(), frame, lists);
  EXPECT_EQ(gpu[frame.index(p)], Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(ssgi_ref::ssid(frame, p), Eigen::Vector4f(0, 0, 0, 1));
}

TEST_F(SsgiDiffuseScan, OneTwoAndThreeSlicesMatchTheCpuScan) {
  constexpr std::uint32_t n = 32;
  SsgiFrame frame = make_frame(n, n, {0.3f, 1.2f, 2.0f}, {0.0f, 0.3f, -1.0f});
  TracedSurface floor{0.5f, 0.0f, [](const Eigen::Vector3f&) { return Eigen::Vector4f(0.1f, 0.1f, 0.1f, 1.0f); }};
  // A wall glowing in a band that is very bright in red, so that the light clamp acts.
  TracedSurface wall{0.5f, 0.0f, [](const Eigen::Vector3f& x) {
                 return x.y() < 0.4f ? Eigen::Vector4f(100.0f, 2.0f, 0.5f, 1.0f) : Eigen::Vector4f(0.8f, 0.6f, 0.2f, 1.0f);
               }};
  trace_planes(frame, {{Eigen::Vector3f::UnitY(), 0.0f, floor}, {Eigen::Vector3f::UnitZ(), -1.0f, wall}});
  frame.common.sample_data.offset = {0.2f, 0.7f};
  frame.common.settings.num_step = 8;
  frame.common.settings.thickness = 0.25f;
  const SsgiLists lists = class_lists(device(), frame, indirect_bit);
  ASSERT_GT(lists.rays.size(), 500u);
  for (const std::uint32_t slices : {1u, 2u, 3u}) {
    frame.common.settings.num_ray = slices;
    const Texels gpu = run_ssid(device(), frame, lists);
    // A horizon angle on a sector boundary may fall into either sector, as the GPU's acos
    // differs from the CPU's in the last bits: one bit of a slice's mask flips, and with
    // it the share of the samples after it, for about one ray in a hundred (six and ten of
    // 1024 with two and three slices here).
    std::size_t matching = 0;
    int lit = 0, occluded = 0;
    for (const std::uint32_t packed : lists.rays) {
      const Eigen::Vector2i p = unpacked(packed);
      const Eigen::Vector4f cpu = ssgi_ref::ssid(frame, p);
      const Eigen::Vector4f& actual = gpu[frame.index(p)];
      matching += ((actual - cpu).cwiseAbs().array() <= 1e-3f * cpu.cwiseAbs().array().max(1.0f)).all();
      EXPECT_NEAR(actual.w(), cpu.w(), 1.0f / 32.0f) << slices << " slices, ray at " << p.transpose();
      lit += cpu.head<3>().maxCoeff() > 0.01f;
      occluded += cpu.w() < 0.99f;
    }
    EXPECT_GE(matching, 0.98 * static_cast<double>(lists.rays.size())) << slices << " slices";
    EXPECT_GT(lit, 100) << slices << " slices";
    EXPECT_GT(occluded, 100) << slices << " slices";
  }
}

}  // namespace render_toolkit_test::ssgi_diffuse_scan_test
