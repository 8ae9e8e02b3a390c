/*
 * Renders the TAA shader on 16 × 16 inputs and compares both of its outputs with taa_reference for
 * the same inputs. The CPU result also supplies the share and clip flags, which the shader does
 * not output. Inputs are either hashed noise, which exercises many paths at once, or simple
 * patterns whose result can be worked out by hand. Between them the tests cover a reset, a still
 * picture, a history position off the screen and moving pixels.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "support/shader_harness.hpp"
#include "support/taa_reference.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using Eigen::Vector4f;
using render_toolkit::taa::make_taa_pipeline;

class TaaShader : public app_framework_testing::GpuTest {};

namespace {

constexpr std::uint32_t N = 16;

// The binding numbers must agree with the pipeline's layout. Target 0 is the picture and target 1
// the history; current_share and clipped stay empty, so tests read those from the CPU result only.
TaaOutputs run_taa(RenderDevice& device, const TaaInputs& in, bool tonemap, bool reset) {
  const render_toolkit::taa::TaaPipeline taa = make_taa_pipeline(device);
  auto group = BindGroup::create(device, "taa_bind_group", taa.layout,
                                 {{0, input_texture(device, N, in.view_target)},
                                  {1, input_texture(device, N, in.history)},
                                  {2, input_texture(device, N, in.motion_vectors)},
                                  {3, depth_texture(device, N, in.depth)},
                                  {4, taa.nearest_sampler},
                                  {5, taa.linear_sampler}});
  auto out = draw_fullscreen(device, taa.specialize({TextureFormat::Rgba32Float, tonemap, reset}), group, {}, N);
  return {std::move(out[0]), std::move(out[1]), {}, {}};
}

::testing::AssertionResult near(const Texels& actual, const Texels& expected, float tolerance = 1e-3f) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (!((actual[i] - expected[i]).cwiseAbs().maxCoeff() <= tolerance * std::max(1.0f, expected[i].cwiseAbs().maxCoeff())))
      return ::testing::AssertionFailure() << "texel (" << i % N << ", " << i / N << ") is (" << actual[i].transpose()
                                           << "), not (" << expected[i].transpose() << ")";
  return ::testing::AssertionSuccess();
}

/// A reproducible value in [0, 1) for `i` and a stream `seed`.
float noise(std::uint32_t i, std::uint32_t seed) {
  std::uint32_t h = i * 747796405u + seed * 2891336453u + 1u;
  h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
  h = (h >> 22u) ^ h;
  // Keeps 24 bits, which a float holds exactly, so the quotient cannot round up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

Texels filled(const std::function<Vector4f(std::uint32_t x, std::uint32_t y)>& f) {
  Texels texels(N * N);
  for (std::uint32_t y = 0; y < N; ++y)
    for (std::uint32_t x = 0; x < N; ++x) texels[y * N + x] = f(x, y);
  return texels;
}

/// Coloured frames and histories with depth and motion of their own at every pixel;
/// colours up to `peak`.
TaaInputs busy_inputs(float peak, float motion_texels) {
  // Each channel uses its own seed, so no two inputs are correlated.
  TaaInputs in;
  in.view_target = filled([&](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = y * N + x;
    return Vector4f(peak * noise(i, 1), peak * noise(i, 2), peak * noise(i, 3), noise(i, 4));
  });
  in.history = filled([&](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = y * N + x;
    // History colours stay below 1 whatever the peak, as the history is kept in compressed space.
    // The confidences run from 1 to 31.
    return Vector4f(noise(i, 5), noise(i, 6), noise(i, 7), 1.0f + 30.0f * noise(i, 8));
  });
  in.motion_vectors = filled([&](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = y * N + x;
    // Up to motion_texels either way on each axis, divided by N because motion vectors are in uv
    // units.
    return Vector4f(motion_texels * (2 * noise(i, 9) - 1) / N, motion_texels * (2 * noise(i, 10) - 1) / N, 0, 0);
  });
  for (std::uint32_t i = 0; i < N * N; ++i) in.depth.push_back(noise(i, 11));
  return in;
}

}  // namespace

TEST_F(TaaShader, AResetGivesTheFrameItselfAndAFullConfidence) {
  for (const bool tonemap : {false, true}) {
    const TaaInputs in = busy_inputs(tonemap ? 4.0f : 1.0f, 0.5f);
    const TaaOutputs gpu = run_taa(device(), in, tonemap, true);
    // With tonemapping on, this also checks that compressing and expanding cancel out for colours
    // up to 4.
    EXPECT_TRUE(near(gpu.view_target, in.view_target)) << "tonemap " << tonemap;
    const TaaOutputs cpu = taa_reference(in, tonemap, true);
    EXPECT_TRUE(near(gpu.history, cpu.history)) << "tonemap " << tonemap;
    for (const Vector4f& h : gpu.history) {
      EXPECT_NEAR(h.w(), 1.0f / 0.015f, 1e-3f);
      if (tonemap) {
        EXPECT_LT(h.head<3>().maxCoeff(), 1.0f) << "compressed";
      }
    }
  }
}

// The confidence starts at 1 and gains 10 a frame. Frame 6 has 61 and a share of about 0.0164;
// frame 7 has 71, whose 0.0141 is raised to 0.015.
TEST_F(TaaShader, AStillPixelsShareFallsFromOneEleventhToTheMinimumAtTheSeventhStillFrame) {
  // A grey checker: its 3 × 3 boxes hold the grey 0.5 history, which is blended unclipped.
  TaaInputs in;
  in.view_target = filled([](std::uint32_t x, std::uint32_t y) {
    const float g = (x + y) % 2 ? 0.7f : 0.3f;
    return Vector4f(g, g, g, 1);
  });
  in.history = filled([](std::uint32_t, std::uint32_t) { return Vector4f(0.5f, 0.5f, 0.5f, 1.0f); });
  in.motion_vectors = Texels(N * N, Vector4f::Zero());
  in.depth.assign(N * N, 0.5f);
  // Pixel (6, 7) is a 0.7 square away from the edges. Its box holds five 0.7s and four 0.3s, about
  // 0.52 ± 0.20, and the history creeps only from 0.5 to about 0.55 in eight frames, so it stays
  // inside.
  const std::size_t pixel = 7 * N + 6;
  float history = 0.5f;
  for (int frame = 1; frame <= 8; ++frame) {
    const TaaOutputs cpu = taa_reference(in, false, false);
    const TaaOutputs gpu = run_taa(device(), in, false, false);
    EXPECT_TRUE(near(gpu.view_target, cpu.view_target)) << "frame " << frame;
    EXPECT_TRUE(near(gpu.history, cpu.history)) << "frame " << frame;
    EXPECT_FALSE(cpu.clipped[pixel]);
    const float confidence = 1.0f + 10.0f * frame;
    const float share = frame < 7 ? 1.0f / confidence : 0.015f;
    EXPECT_FLOAT_EQ(cpu.current_share[pixel], share) << "frame " << frame;
    EXPECT_NEAR(gpu.history[pixel].w(), confidence, 1e-3f) << "frame " << frame;
    const float current = in.view_target[pixel].x();
    // A separate running blend, so an error shared by the shader and the reference would still
    // show.
    history = history * (1 - share) + current * share;
    EXPECT_NEAR(gpu.view_target[pixel].x(), history, 1e-4f) << "frame " << frame;
    // Feeding the shader's own history back is what lets the confidence build up over the frames.
    in.history = gpu.history;
  }
}

TEST_F(TaaShader, AHistoryPositionOffTheScreenGivesTheFrameAndRestartsTheConfidence) {
  TaaInputs in = busy_inputs(1.0f, 0.0f);
  // Every pixel has the same motion, so the random depths cannot affect which one is chosen.
  in.motion_vectors = Texels(N * N, Vector4f(0.75f, 0, 0, 0));
  const TaaOutputs gpu = run_taa(device(), in, false, false);
  const TaaOutputs cpu = taa_reference(in, false, false);
  EXPECT_TRUE(near(gpu.view_target, cpu.view_target));
  EXPECT_TRUE(near(gpu.history, cpu.history));
  for (std::uint32_t y = 0; y < N; ++y)
    for (std::uint32_t x = 0; x < N; ++x) {
      const std::size_t i = y * N + x;
      EXPECT_NEAR(gpu.history[i].w(), 1.0f, 1e-6f);
      // The history lies 0.75 to the left: column 11 has its centre at about 0.72 and falls off
      // the screen, while column 12, at about 0.78, still lands inside.
      if (x < 12) {
        EXPECT_TRUE(near({gpu.view_target[i]}, {in.view_target[i]})) << "(" << x << ", " << y << ")";
      } else {
        EXPECT_FLOAT_EQ(cpu.current_share[i], 0.1f) << "moving: the default share";
      }
    }
}

TEST_F(TaaShader, MovingPixelsFollowTheNearestSurfacesMotionThroughCatmullRomAndTheYCoCgClip) {
  struct Case {
    const char* name;
    bool tonemap;
    float peak;
    bool flat_depth;  // equal depths: every pixel takes its own motion
  };
  for (const Case& c : {Case{"ldr", false, 1.0f, false}, Case{"hdr", true, 6.0f, false},
                        Case{"equal depths", false, 1.0f, true}}) {
    // Motion of up to 1.6 texels gives fractional history positions, so the filter's outer taps
    // take part.
    TaaInputs in = busy_inputs(c.peak, 1.6f);
    if (c.flat_depth) in.depth.assign(N * N, 0.25f);
    const TaaOutputs gpu = run_taa(device(), in, c.tonemap, false);
    const TaaOutputs cpu = taa_reference(in, c.tonemap, false);
    EXPECT_TRUE(near(gpu.view_target, cpu.view_target)) << c.name;
    EXPECT_TRUE(near(gpu.history, cpu.history)) << c.name;
    // Guards the test itself: if all or none of the histories were clipped, one branch of the clip
    // would go unchecked.
    const auto clipped = std::count(cpu.clipped.begin(), cpu.clipped.end(), true);
    EXPECT_GT(clipped, 0) << c.name << ": some histories lie outside their boxes";
    EXPECT_LT(clipped, static_cast<long>(N * N)) << c.name << ": and some inside";
  }
}

}  // namespace render_toolkit_test
