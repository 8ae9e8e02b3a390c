// The final composition against its CPU reference: a wall of dielectric and fully
// metallic pixels, reflections that hit and that miss, and sky.
#include <array>
#include <cmath>
#include <span>

#include <gtest/gtest.h>

#include "app_framework/pbr/gbuffer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/pbr_reference.hpp"
#include "support/ssgi_common_reference.hpp"
#include "support/ssgi_denoise_reference.hpp"
#include "support/ssgi_frame.hpp"
#include "support/ssgi_frame_textures.hpp"
#include "support/ssgi_harness.hpp"

namespace render_toolkit_test::ssgi_upsample_test {

using namespace app_framework::render;

class SsgiUpsample : public app_framework_testing::GpuTest {};

namespace {

// Packs four values into bytes, v[0] lowest, rounding to nearest: 0.5 becomes 128. Each value must
// lie in [0, 1], as a larger one would spill into the next byte.
std::uint32_t unorm8x4(const Eigen::Vector4f& v) {
  std::uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(std::lround(v[i] * 255.0f)) << (8 * i);
  return word;
}

/// The g-buffer words of a material with the frame's normal at p.
std::array<std::uint32_t, 4> gbuffer_words(const SsgiFrame& frame, Eigen::Vector2i p, const Eigen::Vector3f& base,
                                           float roughness, float reflectance, float metallic) {
  // The frame stores normals as n * 0.5 + 0.5; this undoes it before packing.
  const Eigen::Vector3f normal = frame.normals[frame.index(p)].head<3>() * 2.0f - Eigen::Vector3f::Ones();
  return {unorm8x4({base.x(), base.y(), base.z(), roughness}), 0u, unorm8x4({reflectance, metallic, 1.0f, 0.0f}),
          app_framework::pbr::pack_24bit_normal(normal.normalized())};
}

}  // namespace

TEST_F(SsgiUpsample, MetalsTakeOnlyTheirReflectionAndAMissLeavesTheLightingItsOwn) {
  constexpr std::uint32_t n = 16;
  // A wall seen at an angle above a floor.
  SsgiFrame frame = make_frame(n, n, {0.5f, 1.0f, 2.0f}, {0.0f, 1.2f, -1.0f});
  trace_planes(frame, {{Eigen::Vector3f::UnitY(), 0.0f, {}}, {Eigen::Vector3f::UnitZ(), -1.0f, {}}});
  // Only the depth is overwritten. These 32 pixels keep their normals and still receive material
  // and light below, so a zero result there has to come from the depth.
  for (std::uint32_t i = 0; i < 2 * n; ++i) frame.depth[i] = 0.0f;  // the top two rows see the sky
  std::vector<std::array<std::uint32_t, 4>> gbuffer;
  Texels irradiance, reflection;
  int metals = 0, misses = 0, sky = 0;
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const Eigen::Vector2i p(static_cast<int>(x), static_cast<int>(y));
      const std::uint32_t i = y * n + x;
      // Columns repeat 1.0, 0.2, 0.4, so every third column is fully metallic. The checks after
      // the dispatch pick out metals by the same x % 3.
      const float metallic = x % 3 == 0 ? 1.0f : 0.2f * static_cast<float>(x % 3);
      gbuffer.push_back(gbuffer_words(frame, p, {0.8f, 0.5f, 0.3f}, 0.2f + 0.05f * static_cast<float>(y % 5), 0.5f,
                                      metallic));
      // Alpha is the visibility, which should come out as the ambient occlusion of pixels that are
      // not fully metallic.
      irradiance.emplace_back(hash_noise(i, 1), hash_noise(i, 2), hash_noise(i, 3), 0.2f + 0.8f * hash_noise(i, 4));
      // One pixel in four misses, shifted by two columns from row to row. Periods of 3 and 4 make
      // misses fall on metals and non-metals alike. A miss is zero in all channels, alpha
      // included.
      const bool hit = (x + 2 * y) % 4 != 0;
      reflection.push_back(hit ? Eigen::Vector4f(hash_noise(i, 5), hash_noise(i, 6), hash_noise(i, 7), 1.0f)
                               : Eigen::Vector4f::Zero());
      if (frame.depth[i] <= 0.0f) {
        ++sky;
        continue;
      }
      metals += metallic == 1.0f;
      misses += !hit;
    }
  // Keeps the branches below from passing without being exercised if the camera or the planes
  // change.
  ASSERT_GT(metals, 20);
  ASSERT_GT(misses, 20);
  ASSERT_GT(sky, 5);

  RenderDevice& gpu = device();
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(gpu, TextureFormat::R32Float);
  const auto ssgi = rgba16_target(gpu, n, n);
  const auto ssao = ssgi_texture(gpu, TextureFormat::R16Float, n, n);
  auto group = BindGroup::create(
      gpu, "upsample_bind_group", layouts.upsample_layout,
      {{0, depth_input(gpu, n, n, frame.depth)},
       {1, rgba_input(gpu, n, n, frame.normals)},
       {2, rgba_input(gpu, n, n, irradiance)},
       {3, rgba_input(gpu, n, n, reflection)},
       {4, TextureView::create(ssgi_texture(gpu, TextureFormat::Rgba32Uint, n, n, 1, sampled_input,
                                            std::as_bytes(std::span(gbuffer))))},
       {5, TextureView::create(ssgi)},
       {6, TextureView::create(ssao)}});
  dispatch(gpu, ssgi_pipeline(gpu, layouts, "upsample_pipeline"),
           {{group, {}}, {ssgi_common_group(gpu, layouts, frame.common), common_offsets}}, 2, 2);
  const Texels colour = read_texels(gpu, ssgi), visibility = read_texels(gpu, ssao);

  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const Eigen::Vector2i p(static_cast<int>(x), static_cast<int>(y));
      const std::uint32_t i = y * n + x;
      const ssgi_ref::Composition cpu = ssgi_ref::upsample(frame, gbuffer, irradiance, reflection, p);
      // The tolerance is absolute for values up to 1 and relative above that.
      EXPECT_TRUE(((colour[i] - cpu.ssgi).cwiseAbs().array() <= 1e-3f * cpu.ssgi.cwiseAbs().array().max(1.0f)).all())
          << "pixel " << x << ", " << y << ": " << colour[i].transpose() << ", not " << cpu.ssgi.transpose();
      EXPECT_NEAR(visibility[i].x(), cpu.ssao, 1e-3f) << "pixel " << x << ", " << y;
      // Sky must leave the loop here: its alpha is 0 even where the reflection missed, whereas the
      // last check expects 1 for a miss.
      if (frame.depth[i] <= 0.0f) {
        EXPECT_EQ(colour[i], Eigen::Vector4f::Zero());
        EXPECT_EQ(visibility[i].x(), 0.0f);
        continue;
      }
      if (x % 3 == 0) {
        // Fully metallic: the Fresnel-weighted reflection alone, and no ambient occlusion.
        EXPECT_EQ(visibility[i].x(), 1.0f);
        // The shader sees the material after 8-bit storage, so the expected value is rounded
        // alike: 0.5 is read back as 128 / 255, about 0.502, an offset that could exceed the 1e-3
        // tolerance.
        const Eigen::Vector3f base(std::round(0.8f * 255) / 255, std::round(0.5f * 255) / 255, std::round(0.3f * 255) / 255);
        const float perceptual = std::round((0.2f + 0.05f * static_cast<float>(y % 5)) * 255) / 255;
        // The direction from the surface point, rebuilt from its depth, to the camera.
        const Eigen::Vector3f wV = (frame.common.view.world_position.head<3>() -
                                    ssgi_ref::screen_point_to_world(frame.common.view, frame.depth[i], ssgi_ref::pixel_uv(frame, p)))
                                       .normalized();
        // The lower bound keeps a grazing or back-facing normal from giving a zero or negative
        // cosine.
        const float NoV = std::max((frame.normals[i].head<3>() * 2.0f - Eigen::Vector3f::Ones()).dot(wV), 0.0001f);
        const Eigen::Vector2f ab = env_brdf_approx(perceptual_roughness_to_roughness(perceptual), NoV);
        // At metallic 1 the base colour itself is the reflectance at normal incidence, so it is
        // scaled by ab.x and offset by ab.y; the material's reflectance of 0.5 and the irradiance
        // play no part.
        const Eigen::Vector3f expected = reflection[i].head<3>().cwiseProduct(base * ab.x() + Eigen::Vector3f::Constant(ab.y()));
        EXPECT_LT((colour[i].head<3>() - expected).cwiseAbs().maxCoeff(), 1e-3f) << "pixel " << x << ", " << y;
      } else {
        // Partial metals keep the full visibility; it is not blended by their 0.2 or 0.4 metallic.
        EXPECT_NEAR(visibility[i].x(), irradiance[i].w(), 1e-3f);
      }
      // Holds for metals and non-metals. Pixel (0, 2) is a metal whose reflection misses, so it
      // ends as black with alpha 1; (3, 2) hits and has alpha 0.
      EXPECT_EQ(colour[i].w(), reflection[i].w() == 0.0f ? 1.0f : 0.0f) << "the lighting pass's own share";
    }
}

}  // namespace render_toolkit_test::ssgi_upsample_test
