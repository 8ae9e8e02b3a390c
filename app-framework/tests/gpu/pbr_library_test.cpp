/*
 * Runs one compute workgroup whose shader writes its results to a storage buffer, reads the buffer
 * back and checks the values against formulas and bounds worked out here in C++. The floats come
 * first and two packed words follow, so the shader and the indices used below must agree on the
 * order. The packed words also go through the CPU pack and unpack functions, which ties both sides
 * to one bit layout.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/pbr/gbuffer.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;

class PbrLibrary : public GpuTest {};

TEST_F(PbrLibrary, TheGlslFunctionsMatchTheirFormulasAndTheCpuGBufferDecoding) {
  RenderDevice& gpu = device();
  // 136 bytes in all: v takes the first 128, so the two words start at byte offset 128.
  constexpr std::uint64_t bytes = 32 * 4 + 2 * 4;
  auto results = Buffer::create(gpu, {"results", bytes, BufferUsage::Storage | BufferUsage::CopySrc});
  auto layout = BindGroupLayout::create(gpu, "pbr library", {{0, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline =
      Pipeline::create_compute(gpu, {"pbr library", {{layout}}, {"app_framework_tests/pbr_library", "pbr_library", {}}});
  ASSERT_TRUE(pipeline) << pipeline.error().message();
  CommandEncoder encoder(gpu, "pbr library");
  {
    // The enclosing braces end the pass's lifetime before finish() is called on the encoder it
    // records into.
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(*pipeline);
    pass.set_bind_group(0, BindGroup::create(gpu, "pbr library", layout, {{0, BufferBinding{results}}}));
    pass.dispatch_workgroups(1);
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  const std::vector<std::byte> raw = read_buffer(gpu, results, 0, bytes);
  float v[32];
  std::uint32_t words[2];
  std::memcpy(v, raw.data(), sizeof v);
  std::memcpy(words, raw.data() + sizeof v, sizeof words);

  const float pi = std::numbers::pi_v<float>;
  EXPECT_NEAR(v[0], 0.089f * 0.089f, 1e-7f) << "clamped at 0.089, squared";
  EXPECT_NEAR(v[1], 0.25f, 1e-7f);
  EXPECT_NEAR(v[2], 1.0f / (pi * 0.0625f), 1e-4f) << "D(n·h = 1) = 1 / (π α²)";
  const float a2 = 0.0625f, nv = 0.5f, nl = 0.7f;
  // With a2 = 0.0625 the two terms of the sum are about 0.381 and 0.361, so the expected value is
  // 0.5 / 0.743, about 0.673.
  EXPECT_NEAR(v[3], 0.5f / (nl * std::sqrt(nv * nv * (1 - a2) + a2) + nv * std::sqrt(nl * nl * (1 - a2) + a2)), 1e-5f);
  EXPECT_EQ(v[4], 0.375f);
  EXPECT_EQ(v[5], 0.75f) << "3 = 0b11 reversed: 0.11 in binary";
  const Eigen::Vector3f n = Eigen::Vector3f(1, 2, 3).normalized(), t(v[6], v[7], v[8]), b(v[9], v[10], v[11]);
  EXPECT_NEAR(t.norm(), 1.0f, 1e-5f);
  EXPECT_NEAR(b.norm(), 1.0f, 1e-5f);
  EXPECT_NEAR(t.dot(n), 0.0f, 1e-5f);
  EXPECT_NEAR(b.dot(n), 0.0f, 1e-5f);
  // Unit lengths and right angles hold for a mirrored frame as well; the sign of this triple
  // product, +1 rather than −1, tells the two apart.
  EXPECT_NEAR(t.cross(b).dot(n), 1.0f, 1e-5f) << "right-handed";
  const Eigen::Vector3f m(v[12], v[13], v[14]);
  EXPECT_NEAR(m.norm(), 1.0f, 1e-5f);
  EXPECT_GT(m.z(), 0.0f) << "a half vector above the surface";
  // f90 = saturate(16.5 · (F0.r + F0.g + F0.b)) = saturate(1.98) = 1.
  EXPECT_NEAR(v[15], 0.04f + (1.0f - 0.04f) * std::pow(0.5f, 5.0f), 1e-5f);
  EXPECT_TRUE(std::isfinite(v[16]) && std::isfinite(v[17]) && v[16] > 0 && v[17] >= 0);
  {
    // G1(v) D(h) / (4 n·v) for n·v = 0.9 / |(0.3, 0.2, 0.9)|, α = 0.25, n·h = 0.95.
    const float NoV = 0.9f / std::sqrt(0.94f), a2 = 0.0625f, NoH = 0.95f;
    const float g1 = 2 * NoV / (NoV + std::sqrt(a2 + (1 - a2) * NoV * NoV));
    const float f = NoH * NoH * (a2 - 1) + 1, d = a2 / (pi * f * f);
    // The tolerance scales with the result, so a zero or negative density fails as well.
    EXPECT_NEAR(v[18], g1 * d / (4 * NoV), 1e-4f * v[18]);
    EXPECT_EQ(v[19], 0.0f) << "no density for a view from below the surface";
  }
  {
    const Eigen::Vector3f view = Eigen::Vector3f(0.2f, 1, 1).normalized(), l(v[20], v[21], v[22]);
    EXPECT_NEAR(l.norm(), 1.0f, 1e-5f);
    const Eigen::Vector3f h = (l + view).normalized();
    EXPECT_GT(h.dot(n), 0.0f) << "reflected about a half vector above the surface";
    EXPECT_NEAR(l.dot(h), view.dot(h), 1e-5f);
    // A lobe this narrow reflects about the normal itself: 2 (v·n) n − v.
    const Eigen::Vector3f up = Eigen::Vector3f::UnitY(), mirror(v[23], v[24], v[25]);
    // The view is about (0.14, 0.70, 0.70), so its mirror image about +Y is (−0.14, 0.70, −0.70).
    EXPECT_LT((mirror - (2 * view.dot(up) * up - view)).norm(), 0.03f);
  }
  const Eigen::Vector3f normal = Eigen::Vector3f(0.3f, -0.5f, -0.8f).normalized();
  EXPECT_EQ(words[0], app_framework::pbr::pack_24bit_normal(normal)) << "the CPU packs as the GPU does";
  EXPECT_LT((app_framework::pbr::unpack_24bit_normal(words[0]) - normal).norm(), 1e-3f);
  const Eigen::Vector3f emissive = app_framework::pbr::unpack_rgb9e5(words[1]);
  // The three channels share one exponent, set by the largest: 3.0 gives steps of 1/128, in which
  // 0.25, 0.5 and 3.0 are exactly 32, 64 and 384. The tolerance is below one such step.
  EXPECT_LT((emissive - Eigen::Vector3f(0.25f, 0.5f, 3.0f)).norm(), 3.0f / 512.0f);
}

}  // namespace app_framework_test
