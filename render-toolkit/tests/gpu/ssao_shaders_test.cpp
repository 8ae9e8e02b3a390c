// The three ambient-occlusion passes on 32 × 32 inputs against the CPU references of
// support/ssao_reference: a perspective view of a floor facing the camera with a raised
// block on it, or the open floor alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "app_framework/render/sampler_descriptor.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "support/ssao_reference.hpp"
#include "support/ssgi_harness.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using namespace render_toolkit::ssao;

namespace {

// A multiple of 16, so the passes cover the image in whole groups (32 / 16 = 2 and 32 / 8 = 4 each
// way), and large enough for five depth levels of 32, 16, 8, 4 and 2 pixels.
constexpr std::uint32_t n = 32;
constexpr float near_plane = 0.1f;

/// Reversed-depth perspective with a 60° vertical field of view, infinitely far.
Eigen::Matrix4f projection() {
  // Half of the 60° angle gives f = 1 / tan 30° ≈ 1.732; the image is square, so x and y share it.
  const float f = 1.0f / std::tan(std::numbers::pi_v<float> / 6);
  Eigen::Matrix4f p = Eigen::Matrix4f::Zero();
  p(0, 0) = f;
  p(1, 1) = f;
  // With w = −z the stored depth is near / distance: 0.05 on the floor at distance 2, 0.0667 on
  // the block at 1.5, and 0 at infinity. Larger means nearer.
  p(2, 3) = near_plane;
  p(3, 2) = -1.0f;
  return p;
}

/// The world is the view turned 30° about y, so normals are rotated on their way.
Eigen::Matrix4f view_from_world() {
  // A pure rotation, so its transpose is its inverse; `scene` relies on that to bring the normal
  // back to the world.
  Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
  m.topLeftCorner<3, 3>() = Eigen::AngleAxisf(std::numbers::pi_v<float> / 6, Eigen::Vector3f::UnitY()).toRotationMatrix();
  return m;
}

/// A floor at view z = −2 facing the camera; with `block`, the part of it seen through
/// view x ∈ [−0.45, 0.1], y ∈ [−0.3, 0.35] at z = −1.5 raised there.
struct Scene {
  // Both lists hold one entry for each of the n × n pixels, row by row from the top.
  std::vector<float> depth;
  std::vector<Eigen::Vector3f> normals;  // world, stored as n · 0.5 + 0.5
};

Scene scene(bool block) {
  Scene s;
  const float tan_half = std::tan(std::numbers::pi_v<float> / 6);
  // The view-space normal +z expressed in world space. Every pixel gets it, the block's edge
  // included, so the block shows only in the depths.
  const Eigen::Vector3f world_normal = view_from_world().topLeftCorner<3, 3>().transpose() * Eigen::Vector3f::UnitZ();
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      // Pixel centres in clip coordinates, with y turned round because row 0 is at the top: pixel
      // (0, 0) becomes (−0.96875, 0.96875).
      const Eigen::Vector2f ndc((float(x) + 0.5f) / n * 2 - 1, 1 - (float(y) + 0.5f) / n * 2);
      // Places the pixel on the plane at distance 1.5 by scaling with tan 30° · 1.5 ≈ 0.866, so
      // the bounds are compared where the block's face lies. The block then covers columns 8 to 17
      // and rows 10 to 21.
      const Eigen::Vector2f at_block = ndc * tan_half * 1.5f;
      const bool on_block = block && at_block.x() >= -0.45f && at_block.x() <= 0.1f && at_block.y() >= -0.3f &&
                            at_block.y() <= 0.35f;
      s.depth.push_back(near_plane / (on_block ? 1.5f : 2.0f));
      // Moved from −1…1 to 0…1, the encoding that both the shader and the reference read.
      s.normals.push_back(world_normal * 0.5f + Eigen::Vector3f::Constant(0.5f));
    }
  return s;
}

// Copies the bytes of `value` as they are, so `T` has to have exactly the memory layout that the
// shader declares.
template <class T>
std::shared_ptr<Buffer> uniform_buffer(RenderDevice& device, const T& value) {
  auto buffer = Buffer::create(device, {"ssao test uniform", sizeof(T), BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(&value, 1)));
  return buffer;
}

}  // namespace

// What a run leaves behind, read back to the CPU: the five depth levels, visibility before and
// after the denoise, and one packed edge value per pixel.
struct PassOutputs {
  std::array<AoImage, 5> chain;
  AoImage noisy, denoised;
  std::vector<std::uint32_t> edges;
};

// Each run builds its own pipelines, textures and bind groups, so no state carries over from one
// run to the next and their results can be compared directly.
class SsaoShaders : public app_framework_testing::GpuTest {
protected:
  /// The three passes over `s` with `level`, the view at `frame_count`.
  PassOutputs run(const Scene& s, SsaoSampleCounts counts, bool temporal_jitter = false, std::uint32_t frame_count = 0,
                  TextureFormat format = TextureFormat::R32Float) {
    RenderDevice& gpu = device();
    const SsaoExtPipelines p = make_ssao_pipelines(gpu, format, nullptr);
    const auto pipeline = [&](const ComputePipelineDescriptor& d) {
      auto made = Pipeline::create_compute(gpu, d);
      if (!made) ADD_FAILURE() << made.error().message();
      return *made;
    };
    ScreenSpaceAmbientOcclusionQualityLevel level{
        ScreenSpaceAmbientOcclusionQualityLevel::Custom{counts.slice_count, counts.samples_per_slice_side}};

    // Value-initialised, so fields not set here are zero. Each matrix is given together with its
    // inverse, which keeps both directions consistent.
    ViewUniform view{};
    view.view_from_world = view_from_world();
    view.world_from_view = view.view_from_world.inverse();
    view.clip_from_view = projection();
    view.view_from_clip = projection().inverse();
    view.viewport = Eigen::Vector4f(0, 0, n, n);
    const ViewportSize sizes{Eigen::Vector2f(n, n), Eigen::Vector2f(n, n)};
    auto common = BindGroup::create(gpu, "common", p.common_layout,
                                    {{0, p.point_clamp_sampler},
                                     {1, p.linear_clamp_sampler},
                                     {2, BufferBinding{uniform_buffer(gpu, view), 0, sizeof(ViewUniform)}},
                                     {3, BufferBinding{uniform_buffer(gpu, sizes), 0, sizeof(ViewportSize)}}});
    // One dynamic offset for each of the two uniform bindings, 2 and 3. Both are zero because each
    // value has a buffer of its own.
    const std::vector<std::uint32_t> offsets{0, 0};

    auto depth = ssgi_texture(gpu, TextureFormat::Depth32Float, n, n, 1, sampled_input, std::as_bytes(std::span(s.depth)));
    // The texture has four channels and the normals three, so each is widened; full 32-bit floats
    // keep the shader's normals equal to those of the reference.
    std::vector<Eigen::Vector4f> normal_texels;
    for (const Eigen::Vector3f& v : s.normals) normal_texels.emplace_back(v.x(), v.y(), v.z(), 0.5f);
    auto normals =
        ssgi_texture(gpu, TextureFormat::Rgba32Float, n, n, 1, sampled_input, std::as_bytes(std::span(normal_texels)));
    auto chain = ssgi_texture(gpu, format, n, n, 5);
    auto noisy = ssgi_texture(gpu, format, n, n);
    auto denoised = ssgi_texture(gpu, format, n, n);
    auto edges = ssgi_texture(gpu, TextureFormat::R32Uint, n, n);

    // Binding 0 is the depth to read, and bindings 1 to 5 each take a single level of the chain,
    // so that one dispatch can write all of them.
    std::vector<BindGroupEntry> preprocess{{0, TextureView::create(depth)}};
    for (std::uint32_t mip = 0; mip < 5; ++mip) preprocess.push_back({mip + 1, mip_view(chain, mip)});
    // True selects the depth preprocess here and false the denoise below. The three dispatches
    // have to keep this order, since each reads textures that the one before it wrote.
    dispatch(gpu, pipeline(p.fixed_pipeline_descriptor(true)),
             {{BindGroup::create(gpu, "preprocess", p.preprocess_depth_layout, std::move(preprocess)), {}},
              {common, offsets}},
             n / 16, n / 16);
    const SsaoGlobals globals{1.0f, 0.016f, frame_count};
    const SsaoSettingsUniform settings{0.7285f, 0.25f};
    // The whole chain is bound at 0 so that the pass can choose a level per sample; noisy
    // visibility and edges are its two outputs.
    auto ao_group = BindGroup::create(gpu, "ao", p.ssao_layout,
                                      {{0, TextureView::create(chain)},
                                       {1, TextureView::create(normals)},
                                       {2, p.hilbert_index_lut_view},
                                       {3, TextureView::create(noisy)},
                                       {4, TextureView::create(edges)},
                                       {5, BufferBinding{uniform_buffer(gpu, globals)}},
                                       {6, BufferBinding{uniform_buffer(gpu, settings)}}});
    // The sample counts and the jitter choice are part of the pipeline, while the frame number
    // arrives through the uniform buffer.
    dispatch(gpu, pipeline(p.specialize({level, temporal_jitter})), {{ao_group, {}}, {common, offsets}}, n / 8, n / 8);
    auto denoise_group = BindGroup::create(
        gpu, "denoise", p.spatial_denoise_layout,
        {{0, TextureView::create(noisy)}, {1, TextureView::create(edges)}, {2, TextureView::create(denoised)}});
    dispatch(gpu, pipeline(p.fixed_pipeline_descriptor(false)), {{denoise_group, {}}, {common, offsets}}, n / 8, n / 8);

    PassOutputs out;
    // Visibility and depth have a single channel, so only x of each texel is kept.
    const auto image = [&](const std::shared_ptr<Texture>& t, std::uint32_t mip) {
      AoImage img{t->width(mip), t->height(mip), {}};
      for (const Eigen::Vector4f& texel : read_texels(gpu, t, mip)) img.values.push_back(texel.x());
      return img;
    };
    for (std::uint32_t mip = 0; mip < 5; ++mip) out.chain[mip] = image(chain, mip);
    out.noisy = image(noisy, 0);
    out.denoised = image(denoised, 0);
    const std::vector<std::byte> raw = read_texture(gpu, edges, 0);
    // Each edge value is one 32-bit integer, hence a quarter as many entries as bytes. They are
    // copied raw, as they are packed bits and not a colour.
    out.edges.resize(raw.size() / 4);
    std::memcpy(out.edges.data(), raw.data(), raw.size());
    return out;
  }

  // The reference starts from the depth chain the GPU made, so a small difference in the first
  // pass is not counted again in the second. Jitter and frame number keep their defaults; a caller
  // that uses them has to set them.
  AoInputs inputs(const Scene& s, const PassOutputs& gpu, SsaoSampleCounts counts) {
    AoInputs in;
    in.chain = gpu.chain;
    in.normals = s.normals;
    in.view_from_world = view_from_world();
    in.clip_from_view = projection();
    in.slices = counts.slice_count;
    in.samples = counts.samples_per_slice_side;
    return in;
  }
};

namespace {

/// Pixels where GPU and CPU differ by more than `tolerance`.
std::size_t mismatches(const AoImage& gpu, const AoImage& cpu, float tolerance) {
  std::size_t count = 0;
  // The comparison adds 0 or 1. The loop runs over the GPU image's size, so the CPU image needs at
  // least as many values.
  for (std::size_t i = 0; i < gpu.values.size(); ++i) count += std::abs(gpu.values[i] - cpu.values[i]) > tolerance;
  return count;
}

}  // namespace

TEST_F(SsaoShaders, TheDepthChainIsTheWeightedAverageOfEach2x2BlockLevelByLevel) {
  // Random depths, a fifth of them far: the average keeps near depths and drops the far.
  std::mt19937 random(71);
  std::uniform_real_distribution<float> depth_of(0.02f, 1.0f);
  Scene s = scene(false);
  // The fixed seed gives the same depths in every run. A stored 0.001 is a distance of 100, while
  // the others lie between 0.1 and 5, so the two kinds are at least 20 times apart.
  for (float& d : s.depth) d = random() % 5 == 0 ? 0.001f : depth_of(random);
  for (const TextureFormat format : {TextureFormat::R32Float, TextureFormat::R16Float}) {
    SCOPED_TRACE(format == TextureFormat::R16Float ? "R16Float" : "R32Float");
    const PassOutputs gpu = run(s, {3, 3}, false, 0, format);
    // Each level is averaged from the one before at full precision and only then stored:
    // a half float keeps 11 bits.
    const float tolerance = format == TextureFormat::R16Float ? 5e-4f : 1e-6f;
    // Computed from the input depths through all levels, not from the GPU's levels, so an error in
    // one level also shows in the smaller ones.
    const std::array<AoImage, 5> cpu = depth_chain_reference(s.depth, n, n);
    for (std::size_t mip = 0; mip < 5; ++mip) {
      // Checked before the values, since `mismatches` indexes the reference by the GPU image's
      // length.
      ASSERT_EQ(gpu.chain[mip].width, n >> mip);
      EXPECT_EQ(mismatches(gpu.chain[mip], cpu[mip], tolerance), 0u) << "mip " << mip;
    }
  }
}

TEST_F(SsaoShaders, AoAndEdgeWeightsMatchTheReferenceAndTheDenoiseMatchesOnTheGpusOwnInputs) {
  const Scene s = scene(true);
  struct Case {
    SsaoSampleCounts counts;
    bool jitter;
    std::uint32_t frame;
  };
  // Covers few and many slices and samples. Frame 5 without jitter must give what the reference
  // computes with jitter off, and frame 63 is the last of the 64-frame cycle.
  const Case cases[] = {{{3, 3}, false, 0}, {{1, 2}, false, 5}, {{9, 3}, true, 17}, {{2, 16}, true, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counts.slice_count << " × " << c.counts.samples_per_slice_side
                                    << (c.jitter ? " jittered" : ""));
    const PassOutputs gpu = run(s, c.counts, c.jitter, c.frame);
    AoInputs in = inputs(s, gpu, c.counts);
    in.temporal_jitter = c.jitter;
    in.frame_count = c.frame;
    const AoOutput cpu = ssao_reference(in);
    // A sample on a sector boundary may fall either side with the GPU's filtering and
    // level selection: one sector of one slice, rarely.
    const float sector = 1.0f / float(c.counts.slice_count * 2 * c.counts.samples_per_slice_side);
    // For 3 × 3 a sector is 1 / (3 · 2 · 3) ≈ 0.056. Up to 1024 / 50 = 20 pixels may be off by
    // more than 1e-3, but the next line lets none be off by more than one sector.
    EXPECT_LE(mismatches(gpu.noisy, cpu.visibility, 1e-3f), n * n / 50);
    EXPECT_EQ(mismatches(gpu.noisy, cpu.visibility, sector + 1e-3f), 0u);
    // Each weight is stored in 8 bits, so rounding can move it by half a step, 0.5 / 255; the
    // remainder allows for float error.
    for (std::size_t i = 0; i < gpu.edges.size(); ++i)
      ASSERT_LE((unpack_edges(gpu.edges[i]) - cpu.edges[i]).cwiseAbs().maxCoeff(), 0.5f / 255 + 1e-5f)
          << "pixel " << i << ": " << unpack_edges(gpu.edges[i]).transpose() << " vs " << cpu.edges[i].transpose();
    // Fed with the GPU's own visibility and edges, so pixels that the check above tolerated can't
    // make the denoise fail.
    EXPECT_EQ(mismatches(gpu.denoised, spatial_denoise_reference(gpu.noisy, gpu.edges), 1e-3f), 0u);
  }
}

TEST_F(SsaoShaders, TheBlockOccludesTheFloorAlongItsFootAndNothingLeavesTheAoPassBelowTheFloorOf003) {
  const PassOutputs gpu = run(scene(true), {3, 3});
  // The lower bound must hold for every pixel, so the minimum is enough; that the same minimum is
  // below 0.9 shows that the block occludes something at all.
  const float lowest = *std::min_element(gpu.noisy.values.begin(), gpu.noisy.values.end());
  EXPECT_GE(lowest, 0.03f);
  EXPECT_LT(lowest, 0.9f) << "the floor beside the block is occluded";
  // Far from the block the floor is open.
  EXPECT_EQ(gpu.noisy.at(31, 0), 1.0f);
}

TEST_F(SsaoShaders, AnOpenPlaneIsUnoccludedBeforeAndAfterTheDenoiseAtEveryQuality) {
  for (const SsaoSampleCounts counts : {SsaoSampleCounts{1, 2}, {3, 3}, {9, 3}, {4, 16}}) {
    SCOPED_TRACE(testing::Message() << counts.slice_count << " × " << counts.samples_per_slice_side);
    const PassOutputs gpu = run(scene(false), counts);
    // The comparison is exact on purpose: a flat floor must not darken itself, and one sample
    // wrongly counted as blocked would already pull the minimum below 1.
    EXPECT_EQ(*std::min_element(gpu.noisy.values.begin(), gpu.noisy.values.end()), 1.0f);
    EXPECT_EQ(*std::min_element(gpu.denoised.values.begin(), gpu.denoised.values.end()), 1.0f);
  }
}

TEST_F(SsaoShaders, TemporalJitterMovesTheNoiseEveryFrameAndWithoutItEveryFrameIsTheSame) {
  const Scene s = scene(true);
  // Exact equality is meant: with the same inputs and no jitter, the frame number must not reach
  // the result.
  EXPECT_EQ(run(s, {2, 2}, false, 0).noisy.values, run(s, {2, 2}, false, 1).noisy.values);
  // Frame 0 with jitter is the base for the checks below: frame 1 has to differ from it, and frame
  // 64 has to repeat it value for value.
  const PassOutputs first = run(s, {2, 2}, true, 0);
  EXPECT_NE(first.noisy.values, run(s, {2, 2}, true, 1).noisy.values);
  EXPECT_EQ(first.noisy.values, run(s, {2, 2}, true, 64).noisy.values) << "a cycle of 64 frames";
  // Joins the two modes: the jittered pipeline at frame 0 gives the same image as the one without
  // jitter, whatever frame number that one is given.
  EXPECT_EQ(first.noisy.values, run(s, {2, 2}, false, 9).noisy.values) << "frame 0 adds nothing";
}

}  // namespace render_toolkit_test
