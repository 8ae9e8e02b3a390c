/*
 * Builds a 20 × 12 image of surfaces, runs the surface tag pipeline over it once, and checks both
 * output textures pixel by pixel. Each surface becomes one depth value and four g-buffer words,
 * and its position in the list is its pixel index, row by row. The expected tag comes from the CPU
 * reference, which is itself held to hand-computed numbers for the first five surfaces. The
 * expected normal is decoded from the same packed word that the shader reads.
 */
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "app_framework/pbr/gbuffer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_reference.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::ssgi::make_ssgi_layouts;
using render_toolkit::ssgi::ScreenSpaceGiPipelines;

class SsgiSurfaceTags : public app_framework_testing::GpuTest {};

struct Surface {
  float depth;
  std::uint8_t roughness, metallic;
  Eigen::Vector3f normal;
};

/// The g-buffer words of a grey surface (as gbuffer.glsl packs them).
std::array<std::uint32_t, 4> gbuffer_words(const Surface& s) {
  // Roughness takes the top byte of word 0 and metallic the second byte of word 2. The remaining
  // bytes are the same for every surface.
  return {0x00808080u | (std::uint32_t{s.roughness} << 24), 0u, 0x00FF0080u | (std::uint32_t{s.metallic} << 8),
          app_framework::pbr::pack_24bit_normal(s.normal.normalized())};
}

TEST_F(SsgiSurfaceTags, PacksEachPixelsRayClassesAndRoughnessWithItsWorldNormal) {
  constexpr std::uint32_t w = 20, h = 12;  // a partial workgroup at the edges
  // The named cases first, then random ones.
  std::vector<Surface> surfaces{
      {0.5f, 140, 0, {0, 0, 1}},    // rough non-metal: glossy and indirect, 1536 + 140
      {0.5f, 0, 255, {0, 1, 0}},    // fully metallic mirror: 256
      {0.0f, 90, 0, {1, 0, 0}},     // sky: 0
      {0.3f, 0, 254, {1, 1, 1}},    // mirror, almost metallic: mirror and indirect, 1280
      {0.3f, 255, 255, {-1, 2, 3}}, // rough metal: glossy only, 512 + 255
  };
  // The fixed seed repeats the sequence of `random()` draws, so a failing pixel can be found
  // again.
  std::mt19937 random(7);
  while (surfaces.size() < w * h) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Zero roughness gets extra weight because it alone selects the mirror class; a plain draw of
    // 0 to 255 would rarely give it.
    const std::uint8_t roughness = random() % 3 == 0 ? 0 : std::uint8_t(random() % 256);
    const std::uint8_t metallic = random() % 3 == 0 ? 255 : std::uint8_t(random() % 256);
    Eigen::Vector3f n(unit(random), unit(random), unit(random));
    // A very short vector has no reliable direction once normalized, so it is replaced.
    if (n.norm() < 0.1f) n = Eigen::Vector3f::UnitZ();
    // About a quarter are sky at depth 0. The others stay at 0.1 or above, so none is taken for
    // sky by accident.
    surfaces.push_back({random() % 4 == 0 ? 0.0f : 0.1f + 0.9f * (unit(random) + 1) / 2, roughness, metallic, n});
  }
  std::vector<float> depth;
  std::vector<std::uint32_t> words;
  for (const Surface& s : surfaces) {
    depth.push_back(s.depth);
    for (std::uint32_t word : gbuffer_words(s)) words.push_back(word);
  }

  RenderDevice& gpu = device();
  const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(gpu, TextureFormat::R32Float);
  auto normals = ssgi_texture(gpu, TextureFormat::Rgba16Float, w, h);
  auto tags = ssgi_texture(gpu, TextureFormat::R16Float, w, h);
  auto group = BindGroup::create(
      gpu, "surface tags", layouts.surface_tags_layout,
      {{0, TextureView::create(ssgi_texture(gpu, TextureFormat::Depth32Float, w, h, 1, sampled_input,
                                            std::as_bytes(std::span(depth))))},
       {1, TextureView::create(ssgi_texture(gpu, TextureFormat::Rgba32Uint, w, h, 1, sampled_input,
                                            std::as_bytes(std::span(words))))},
       {2, TextureView::create(normals)},
       {3, TextureView::create(tags)}});
  dispatch(gpu, ssgi_pipeline(gpu, layouts, "ssgi_surface_tags_pipeline"),
           {{group, {}}, {ssgi_common_group(gpu, layouts, ssgi_common(w, h)), common_offsets}}, (w + 7) / 8,
           (h + 7) / 8);

  const auto normal_texels = read_texels(gpu, normals);
  const auto tag_texels = read_texels(gpu, tags);
  const std::uint32_t expected_named[] = {1536 + 140, 256, 0, 1280, 512 + 255};
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const Surface& s = surfaces[i];
    const std::uint32_t packed = surface_tag_reference(s.depth > 0, s.roughness, s.metallic);
    if (i < std::size(expected_named)) {
      ASSERT_EQ(packed, expected_named[i]) << "case " << i;
    }
    // Exact equality holds because a 16-bit float stores every integer up to 2048, and the largest
    // tag is 1024 + 512 + 255 = 1791.
    EXPECT_EQ(tag_texels[i].x(), float(packed)) << "pixel " << i;
    const Eigen::Vector3f n = app_framework::pbr::unpack_24bit_normal(gbuffer_words(s)[3]) * 0.5f +
                              Eigen::Vector3f::Constant(0.5f);
    // Both sides carry the 24-bit packing error, so the tolerance only has to cover shader
    // arithmetic and 16-bit float storage.
    EXPECT_LT((normal_texels[i].head<3>() - n).cwiseAbs().maxCoeff(), 1.0f / 1024) << "pixel " << i;
    // Alpha repeats the class bits without the roughness: 1536 + 140 gives 6, glossy (2) plus
    // indirect (4).
    EXPECT_EQ(normal_texels[i].w(), float(packed >> 8)) << "pixel " << i;
  }
}

}  // namespace render_toolkit_test
