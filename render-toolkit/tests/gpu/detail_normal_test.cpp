/*
 * Runs the detail normal blend alone in a compute shader and compares it with the same formula
 * evaluated on the CPU. Each case is encoded as a pair of texels, uploaded, blended in a single
 * dispatch, read back and decoded with `normal_of`. On top of the formula, the loop checks its
 * meaning: a flat or zero-strength detail keeps the base direction, and the other cases tilt it.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "support/cube_gpu.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using namespace app_framework::render;

class DetailNormalBlend : public GpuTest {};

/// A tangent-space normal as a texel.
Eigen::Vector3f texel_of(const Eigen::Vector3f& n) { return (n.normalized() + Eigen::Vector3f::Ones()) * 0.5f; }
// The inverse of `texel_of` for unit normals. Nothing is quantised to bytes here, so (0, 0, 1)
// goes to (0.5, 0.5, 1) and back exactly.
Eigen::Vector3f normal_of(const Eigen::Vector3f& t) { return t * 2.0f - Eigen::Vector3f::Ones(); }

TEST_F(DetailNormalBlend, AFlatDetailOrStrengthZeroKeepsTheBaseDirectionAndADetailTiltsIt) {
  struct Case {
    const char* name;
    Eigen::Vector3f base, detail;
    float strength;
  };
  const Case cases[] = {
      {"flat detail", {0.3f, -0.2f, 0.93f}, {0, 0, 1}, 1.0f},
      {"flat detail, flat base", {0, 0, 1}, {0, 0, 1}, 1.0f},
      {"strength 0", {0.3f, -0.2f, 0.93f}, {0.5f, 0.4f, 0.77f}, 0.0f},
      {"detail on a flat base", {0, 0, 1}, {0.5f, 0.4f, 0.77f}, 1.0f},
      {"half-strength detail on a tilted base", {-0.4f, 0.1f, 0.91f}, {0.2f, 0.6f, 0.77f}, 0.5f},
  };
  constexpr std::uint32_t count = std::size(cases);
  std::vector<float> inputs;
  for (const Case& c : cases) {
    const Eigen::Vector3f b = texel_of(c.base), d = texel_of(c.detail);
    // Eight floats a case, as two four-component vectors: the base with a padding zero, then the
    // detail with the strength in its last slot. Five cases take 160 bytes in and, at 16 each, 80
    // bytes out.
    inputs.insert(inputs.end(), {b.x(), b.y(), b.z(), 0.0f, d.x(), d.y(), d.z(), c.strength});
  }
  RenderDevice& gpu = device();
  const std::uint32_t storage = BufferUsage::Storage | BufferUsage::CopyDst | BufferUsage::CopySrc;
  auto in = Buffer::create(gpu, {"blend inputs", inputs.size() * 4, storage});
  auto out = Buffer::create(gpu, {"blend outputs", count * 16, storage});
  write_buffer(gpu, in, 0, std::as_bytes(std::span(inputs)));
  auto layout = BindGroupLayout::create(gpu, "blend", {{0, ShaderStages::Compute, StorageBufferBinding{.read_only = true}},
                                                        {1, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = compute_pipeline(gpu, {"blend", {{layout}, PushConstantRange{ShaderStages::Compute, 4}},
                                         {"render_toolkit_tests/detail_blend", "detail_blend", {}}});
  ASSERT_TRUE(pipeline);
  run(gpu, [&](CommandEncoder& encoder) {
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    pass.set_push_constants(0, std::as_bytes(std::span(&count, 1)));
    pass.set_bind_group(0, BindGroup::create(gpu, "blend", layout, {{0, BufferBinding{in}}, {1, BufferBinding{out}}}));
    pass.dispatch_workgroups(1);
  });
  std::vector<float> result(count * 4);
  // Copied within one statement, so that a temporary returned by `read_buffer` is still alive
  // while its bytes are read.
  std::memcpy(result.data(), read_buffer(gpu, out, 0, result.size() * 4).data(), result.size() * 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    const Eigen::Vector3f blended = normal_of(Eigen::Vector3f(result[4 * i], result[4 * i + 1], result[4 * i + 2]));
    // The reference: t = n_base + (0, 0, 1), u = n_detail · (−s, −s, 1), r = t (t · u) / t.z − u.
    const Eigen::Vector3f n_base = normal_of(texel_of(c.base));
    Eigen::Vector3f n_detail = normal_of(texel_of(c.detail));
    n_detail.head<2>() *= c.strength;
    // On a flat base t is (0, 0, 2) and the formula gives back the scaled detail itself; at
    // strength 0 it gives the base times the detail's z.
    const Eigen::Vector3f t = n_base + Eigen::Vector3f::UnitZ();
    const Eigen::Vector3f u = n_detail.cwiseProduct(Eigen::Vector3f(-1, -1, 1));
    EXPECT_TRUE(blended.isApprox(t * t.dot(u) / t.z() - u, 1e-5f)) << c.name << ": " << blended.transpose();
    // Directions are compared normalised because the strength 0 case returns the base shortened to
    // about 0.77. The tilt bound of 0.999 asks for more than about 2.6°.
    if (c.strength == 0.0f || c.detail == Eigen::Vector3f::UnitZ())
      EXPECT_GT(blended.normalized().dot(n_base.normalized()), 1.0f - 1e-6f) << c.name << " keeps the base direction";
    else
      EXPECT_LT(blended.normalized().dot(n_base.normalized()), 0.999f) << c.name << " tilts the base";
  }
  EXPECT_TRUE(normal_of(Eigen::Vector3f(result[0], result[1], result[2])).isApprox(normal_of(texel_of(cases[0].base)), 1e-5f))
      << "a flat detail texel returns the base normal exactly";
}

}  // namespace
}  // namespace render_toolkit_test
