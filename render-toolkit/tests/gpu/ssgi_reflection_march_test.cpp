// The reflection march against its CPU reference: a floor reflecting a lit wall, seen
// from above the floor; mirror rays, glossy rays drawn from the GGX lobe, rays that
// leave the view and samples without a density.
#include <cmath>

#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_frame.hpp"
#include "support/ssgi_frame_textures.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_trace_reference.hpp"

namespace render_toolkit_test::ssgi_reflection_march_test {

using namespace app_framework::render;

class SsgiReflectionMarch : public app_framework_testing::GpuTest {};

namespace {

constexpr std::uint32_t n = 64;
/// The spacing of 16-bit floats around 1e-6 (subnormal: 2⁻²⁴).
constexpr float half_step = 5.9604645e-8f;

/// A floor of roughness `roughness` in front of a wall lit by a gentle gradient, 64 × 64.
SsgiFrame floor_and_wall(float roughness, bool wall = true) {
  SsgiFrame frame = make_frame(n, n, {0.0f, 1.0f, 2.0f}, {0.0f, 0.6f, -3.0f});
  TracedSurface floor{roughness, 0.0f, [](const Eigen::Vector3f&) { return Eigen::Vector4f(0.05f, 0.05f, 0.05f, 1.0f); }};
  TracedSurface lit{0.5f, 0.0f, [](const Eigen::Vector3f& x) {
                return Eigen::Vector4f(0.4f + 0.02f * x.x(), 0.3f + 0.02f * x.y(), 0.6f, 1.0f);
              }};
  std::vector<TracedPlane> planes{{Eigen::Vector3f::UnitY(), 0.0f, floor}};
  if (wall) planes.push_back({Eigen::Vector3f::UnitZ(), -3.0f, lit});
  trace_planes(frame, planes);
  frame.common.settings.r_num_step = 64;
  frame.common.sample_data.offset = {0.3f, 0.6f};
  return frame;
}

struct Traced {
  Texels radiance, rays;  ///< ssr and pdf_tex at the traced cells
};

Traced run_ssr(RenderDevice& device, const SsgiFrame& frame, const SsgiLists& lists, bool glossy) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const SsgiFrameTextures in = upload_frame(device, frame);
  const auto ssr = rgba16_target(device, frame.width, frame.height);
  const auto pdf = rgba16_target(device, frame.width, frame.height);
  auto group = BindGroup::create(device, "ssr_bind_group", layouts.ssr_layout,
                                 {{0, in.normals},
                                  {1, in.hi_z},
                                  {2, in.radiance},
                                  {3, in.blue_noise},
                                  {4, BufferBinding{lists.extract_tags}},
                                  {5, BufferBinding{lists.ray_list}},
                                  {6, BufferBinding{lists.counters}},
                                  {7, TextureView::create(ssr)},
                                  {8, TextureView::create(pdf)}});
  dispatch(device, ssgi_pipeline(device, layouts, "ssr_pipeline", glossy ? "GLOSSY_RAY" : "MIRROR_RAY"),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}},
           std::max(1u, ray_groups(lists)));
  return {read_texels(device, ssr), read_texels(device, pdf)};
}

/// Within `tolerance` of `expected`, relative above 1.
bool near(const Eigen::Vector4f& actual, const Eigen::Vector4f& expected, float tolerance = 1e-3f) {
  return ((actual - expected).cwiseAbs().array() <=
          tolerance * expected.cwiseAbs().array().max(1.0f)).all();
}

struct FloorMarch {
  SsgiFrame frame;
  SsgiLists lists;
  Traced gpu;
};

/// Traces the floor of `roughness` (mirror rays at 0, else glossy) on the GPU and compares
/// every ray with the CPU march: the hit flags agree for at least 99 % of them, the
/// radiance where both hit, the direction and inverse PDF everywhere.
FloorMarch march_floor(RenderDevice& device, float roughness, int minimum_hits) {
  const bool glossy = roughness > 0.0f;
  FloorMarch march{floor_and_wall(roughness), {}, {}};
  const SsgiFrame& frame = march.frame;
  const SsgiLists& lists = march.lists = class_lists(device, frame, glossy ? glossy_bit : mirror_bit);
  EXPECT_GT(lists.rays.size(), 1000u);
  const Traced& gpu = march.gpu = run_ssr(device, frame, lists, glossy);
  int agree = 0, hits = 0;
  for (const std::uint32_t packed : lists.rays) {
    const Eigen::Vector2i p = unpacked(packed);
    const ssgi_ref::Reflection cpu = ssgi_ref::ssr(frame, p, glossy);
    const Eigen::Vector4f& radiance = gpu.radiance[frame.index(p)];
    const bool gpu_hit = radiance.w() == 1.0f;
    agree += gpu_hit == cpu.hit;
    hits += cpu.hit;
    if (gpu_hit && cpu.hit) {
      EXPECT_TRUE(near(radiance, cpu.radiance)) << "ray at " << p.transpose() << ": " << radiance.transpose()
                                                 << ", not " << cpu.radiance.transpose();
    }
    EXPECT_TRUE(near(gpu.rays[frame.index(p)], cpu.direction_inverse_pdf))
        << "ray at " << p.transpose() << ": " << gpu.rays[frame.index(p)].transpose() << ", not "
        << cpu.direction_inverse_pdf.transpose();
  }
  EXPECT_GE(agree, 0.99 * static_cast<double>(lists.rays.size())) << "hit flags agree";
  EXPECT_GE(hits, minimum_hits);
  return march;
}

}  // namespace

TEST_F(SsgiReflectionMarch, MirrorRaysOfAFloorFindTheWallAsTheCpuMarchDoes) {
  const FloorMarch march = march_floor(device(), 0.0f, 400);
  for (const std::uint32_t packed : march.lists.rays)
    EXPECT_NEAR(march.gpu.rays[march.frame.index(unpacked(packed))].w(), 1e-6f, half_step) << "a mirror ray's inverse PDF";
}

TEST_F(SsgiReflectionMarch, GlossyRaysFollowTheSampledLobeThroughCoarserLevels) { march_floor(device(), 0.4f, 300); }

TEST_F(SsgiReflectionMarch, ARayLeavingTheViewIsAMissWithTheMirrorsInversePdf) {
  const SsgiFrame frame = floor_and_wall(0.0f, false);
  const SsgiLists lists = class_lists(device(), frame, mirror_bit);
  const Traced gpu = run_ssr(device(), frame, lists, false);
  for (const std::uint32_t packed : lists.rays) {
    const Eigen::Vector2i p = unpacked(packed);
    const ssgi_ref::Reflection cpu = ssgi_ref::ssr(frame, p, false);
    ASSERT_FALSE(cpu.hit);
    EXPECT_EQ(gpu.radiance[frame.index(p)], Eigen::Vector4f::Zero()) << "ray at " << p.transpose();
    EXPECT_TRUE(near(gpu.rays[frame.index(p)], cpu.direction_inverse_pdf)) << "ray at " << p.transpose();
    EXPECT_NEAR(gpu.rays[frame.index(p)].w(), 1e-6f, half_step);
  }
}

TEST_F(SsgiReflectionMarch, AGlossyRayWithoutADensityHasInversePdfZero) {
  // Normals turned away from the camera: no visible normal, density 0.
  SsgiFrame frame = floor_and_wall(0.4f);
  const SsgiLists lists = class_lists(device(), frame, glossy_bit);
  for (Eigen::Vector4f& normal : frame.normals)
    if (normal.y() == 1.0f) normal.y() = 0.0f;
  const Traced gpu = run_ssr(device(), frame, lists, true);
  int floor_rays = 0;
  for (const std::uint32_t packed : lists.rays) {
    const Eigen::Vector2i p = unpacked(packed);
    if (frame.normals[frame.index(p)].y() != 0.0f) continue;  // the wall
    ++floor_rays;
    const ssgi_ref::Reflection cpu = ssgi_ref::ssr(frame, p, true);
    ASSERT_FALSE(cpu.degenerate);
    ASSERT_EQ(cpu.direction_inverse_pdf.w(), 0.0f);
    EXPECT_EQ(gpu.rays[frame.index(p)].w(), 0.0f) << "ray at " << p.transpose();
  }
  EXPECT_GT(floor_rays, 1000);
}

}  // namespace render_toolkit_test::ssgi_reflection_march_test
