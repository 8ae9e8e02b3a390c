// The spatial, temporal and bilateral denoise passes against their CPU references, each
// over every listed tile of its class.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include <gtest/gtest.h>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/pbr_reference.hpp"
#include "support/ssgi_common_reference.hpp"
#include "support/ssgi_denoise_reference.hpp"
#include "support/ssgi_frame.hpp"
#include "support/ssgi_frame_textures.hpp"
#include "support/ssgi_harness.hpp"

namespace render_toolkit_test::ssgi_denoise_test {

using namespace app_framework::render;
using render_toolkit::ssgi::DenoiseParams;

class SsgiDenoise : public app_framework_testing::GpuTest {};

namespace {

// −7 is exact in half precision and lies outside the [0, 1) of the noise inputs, so a pixel that
// still holds it was not written by the pass.
const Eigen::Vector4f untouched = Eigen::Vector4f::Constant(-7.0f);

// The tolerance is absolute for components up to 1 in size and relative above: 0.001 for an
// expected 0.2, 0.005 for 5. A NaN on either side compares false and so counts as a mismatch.
bool near(const Eigen::Vector4f& actual, const Eigen::Vector4f& expected, float tolerance = 1e-3f) {
  return ((actual - expected).cwiseAbs().array() <= tolerance * expected.cwiseAbs().array().max(1.0f)).all();
}

/// An Rgba16Float output target holding `untouched` until the pass writes.
std::shared_ptr<Texture> target(RenderDevice& device, std::uint32_t w, std::uint32_t h) {
  // One value fills all four channels, so `untouched` must have four equal components.
  const std::vector<Eigen::half> texels(std::size_t{w} * h * 4, Eigen::half(untouched.x()));
  return ssgi_texture(device, TextureFormat::Rgba16Float, w, h, 1, sampled_and_stored, std::as_bytes(std::span(texels)));
}

/// The pass's output against `expected` (nothing: the pixel stays untouched) at every pixel.
void expect_output(const SsgiFrame& frame, const Texels& gpu,
                   const std::function<std::optional<Eigen::Vector4f>(Eigen::Vector2i)>& expected) {
  // `expected` is called once for each pixel, also for those that should stay untouched, so a test
  // may count or check inside it, as the mirror test does.
  for (std::uint32_t y = 0; y < frame.height; ++y)
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      const Eigen::Vector2i p(static_cast<int>(x), static_cast<int>(y));
      const Eigen::Vector4f want = expected(p).value_or(untouched);
      EXPECT_TRUE(near(gpu[frame.index(p)], want))
          << "pixel " << x << ", " << y << ": " << gpu[frame.index(p)].transpose() << ", not " << want.transpose();
    }
}

// One workgroup for each listed tile. An empty list still gives one, so the dispatch never has a
// size of zero.
std::uint32_t tile_groups(const SsgiLists& lists) { return std::max<std::uint32_t>(1, lists.tiles.size()); }

/// A reproducible texel in [0, 1)⁴ for each of `count`.
Texels noise_texels(std::size_t count, std::uint32_t seed) {
  // The four channels use `seed` to `seed + 3`, so seeds that shall give unrelated textures must
  // be at least 4 apart.
  Texels t(count);
  for (std::uint32_t i = 0; i < count; ++i)
    t[i] = {hash_noise(i, seed), hash_noise(i, seed + 1), hash_noise(i, seed + 2), hash_noise(i, seed + 3)};
  return t;
}

/// A 32 × 32 view of a floor (glossy or mirror, not metallic) and a wall behind it.
SsgiFrame corner(float floor_roughness, std::uint32_t scale) {
  // `floor_roughness` decides which reflection class the floor falls into: the mirror tests pass
  // 0, the glossy ones 0.3. The wall keeps its 0.6 in all of them. `scale` is the number of pixels
  // along the side of a traced cell: 1 traces each pixel, 2 gives 16 × 16 cells.
  SsgiFrame frame = make_frame(32, 32, {0.2f, 1.0f, 2.0f}, {0.0f, 0.4f, -2.0f});
  trace_planes(frame, {{Eigen::Vector3f::UnitY(), 0.0f, {floor_roughness, 0.0f}},
                       {Eigen::Vector3f::UnitZ(), -2.0f, {0.6f, 0.0f}}});
  frame.common.settings.resolution_scale = scale;
  frame.common.sample_data.offset = {0.35f, 0.8f};
  return frame;
}

// Runs the spatial pass named by `label` over the listed tiles. `noisy` must hold one texel for
// each traced cell, and so must `rays` for the reflection passes; the indirect pass doesn't bind
// `rays`, so its tests hand in an empty list.
Texels run_spatial(RenderDevice& device, const SsgiFrame& frame, const SsgiLists& lists, const Texels& noisy,
                   const Texels& rays, const char* label) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const SsgiFrameTextures in = upload_frame(device, frame);
  const std::uint32_t s = frame.common.settings.resolution_scale;
  // The cell counts round up, so a partly covered cell at the edge still counts: 32 pixels at
  // scale 2 give (32 + 1) / 2 = 16 cells, and 33 would give 17.
  const std::uint32_t cw = (frame.width + s - 1) / s, ch = (frame.height + s - 1) / s;
  const auto out = target(device, frame.width, frame.height);
  // Compared as text, since `==` on the bare pointers would not compare the characters. The result
  // picks the bindings and the layout, which must go together.
  const bool indirect = std::string_view(label) == "indirect_spatial_pipeline";
  std::vector<BindGroupEntry> entries{{0, in.normals},
                                      {1, in.hi_z},
                                      {2, rgba_input(device, cw, ch, noisy)},
                                      {3, in.blue_noise},
                                      {4, BufferBinding{lists.tile_list}},
                                      {5, in.surface_tags}};
  if (indirect) {
    // Without a ray texture the output and the counters move up by one binding, to 6 and 7 instead
    // of 7 and 8.
    entries.push_back({6, TextureView::create(out)});
    entries.push_back({7, BufferBinding{lists.counters}});
  } else {
    entries.push_back({6, rgba_input(device, cw, ch, rays)});
    entries.push_back({7, TextureView::create(out)});
    entries.push_back({8, BufferBinding{lists.counters}});
  }
  auto group = BindGroup::create(device, "spatial", indirect ? layouts.indirect_spatial_layout : layouts.ssr_spatial_layout,
                                 std::move(entries));
  dispatch(device, ssgi_pipeline(device, layouts, label),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}}, tile_groups(lists));
  return read_texels(device, out);
}

}  // namespace

TEST_F(SsgiDenoise, AtFullResolutionTheIndirectSpatialPassCopiesEachTracedPixel) {
  const SsgiFrame frame = corner(0.5f, 1);
  const SsgiLists lists = class_lists(device(), frame, indirect_bit);
  const Texels noisy = noise_texels(frame.width * frame.height, 10);
  const Texels gpu = run_spatial(device(), frame, lists, noisy, {}, "indirect_spatial_pipeline");
  // A pixel with the class bit keeps its noisy texel, as there is nothing to fill in at full
  // resolution. A pixel without it, in a tile that is listed because of its neighbours, is written
  // as zero.
  expect_output(frame, gpu, [&](Eigen::Vector2i p) -> std::optional<Eigen::Vector4f> {
    // Every tile of this view holds floor or wall, so every pixel is written.
    return (tag_bits(frame, p) & indirect_bit) ? noisy[frame.index(p)] : Eigen::Vector4f::Zero();
  });
}

TEST_F(SsgiDenoise, AtHalfResolutionTheIndirectSpatialPassGathersNineLikeCells) {
  SsgiFrame frame = corner(0.5f, 2);
  // Chooses which pixel of each 2 × 2 cell stands for the cell: here the right one of the upper
  // row, (2x + 1, 2y).
  frame.common.sample_data.subframe_offset = {1.0f, 0.0f};
  const SsgiLists lists = class_lists(device(), frame, indirect_bit);
  const Texels noisy = noise_texels(16 * 16, 20);
  const Texels gpu = run_spatial(device(), frame, lists, noisy, {}, "indirect_spatial_pipeline");
  expect_output(frame, gpu, [&](Eigen::Vector2i p) { return ssgi_ref::spatial_indirect(frame, noisy, p); });
}

TEST_F(SsgiDenoise, AMirrorPixelAtHalfResolutionTakesFiveSamplesWithinOneAndAHalfCells) {
  SsgiFrame frame = corner(0.0f, 2);
  frame.common.sample_data.subframe_offset = {0.0f, 1.0f};
  const SsgiLists lists = class_lists(device(), frame, mirror_bit);
  // Each cell's traced ray: the mirror direction of its traced pixel, radiance varying
  // gently from cell to cell.
  Texels noisy(16 * 16), rays(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The subframe offset (0, 1) makes pixel (2x, 2y + 1) the traced one of cell (x, y): cell
      // (3, 5) stands for pixel (6, 11). The last row, 15, gives 31, just inside the frame.
      const Eigen::Vector2i q(2 * x, std::min(2 * y + 1, 31));
      const std::size_t i = static_cast<std::size_t>(y) * 16 + x;
      // Alpha is 0 on each third diagonal of cells and 1 elsewhere, so neighbouring samples differ
      // in it.
      noisy[i] = {0.3f + 0.01f * x, 0.5f - 0.01f * y, 0.2f, (x + y) % 3 ? 1.0f : 0.0f};
      // The direction from the surface to the eye. The eye is the origin of view space, so it is
      // the negated position, normalized; `reflect` below takes the incoming direction and gets it
      // negated again.
      const Eigen::Vector3f vV = -ssgi_ref::screen_point_to_view(frame.common.view, frame.hi_z_at(q, 0),
                                                                 ssgi_ref::pixel_uv(frame, q)).normalized();
      // The fourth component is tiny but not zero, as zero stands for an invalid sample in the
      // glossy test below.
      rays[i] << reflect(-vV, ssgi_ref::view_normal(frame, q)), 1e-6f;
    }
  const Texels gpu = run_spatial(device(), frame, lists, noisy, rays, "ssr_mirror_spatial_pipeline");
  int floor_pixels = 0;
  expect_output(frame, gpu, [&](Eigen::Vector2i p) {
    // The last argument tells the reference which pass to follow: false for the mirror one here,
    // true for the glossy one in the next test.
    const ssgi_ref::SpatialReflection cpu = ssgi_ref::spatial_reflection(frame, noisy, rays, p, false);
    // Depth is reversed, so 0 means that no plane was hit. Such pixels are still compared, but
    // their samples are not counted.
    if (cpu.value && frame.depth[frame.index(p)] > 0.0f) {
      ++floor_pixels;
      EXPECT_EQ(cpu.offsets.size(), 5u);
      for (const Eigen::Vector2i& offset : cpu.offsets) EXPECT_LE(offset.cwiseAbs().maxCoeff(), 1) << "±1.5, rounded";
    }
    return cpu.value;
  });
  // Keeps the checks inside the lambda from passing because they never ran: more than 200 of the
  // 1024 pixels must have reached them.
  EXPECT_GT(floor_pixels, 200);
}

TEST_F(SsgiDenoise, GlossyPixelsReweightTheirNeighboursRaysByTheirOwnLobe) {
  const SsgiFrame frame = corner(0.3f, 1);
  const SsgiLists lists = class_lists(device(), frame, glossy_bit);
  Texels noisy = noise_texels(32 * 32, 30), rays(32 * 32);
  for (std::uint32_t i = 0; i < rays.size(); ++i) {
    // Random directions that point up and away from the camera: x in [−0.5, 0.5), y from 0 to 1, z
    // from −1 to 0. The fourth component, 0.5 to 1.5, stays above zero, so the samples start out
    // valid.
    const Eigen::Vector3f d(hash_noise(i, 40) - 0.5f, hash_noise(i, 41), -hash_noise(i, 42));
    rays[i] << d.normalized(), 0.5f + hash_noise(i, 43);
  }
  rays[frame.index({12, 28})].w() = 0.0f;  // an invalid sample
  // The NaN sits right beside the invalid sample, so pixels around them can meet both. If it got
  // into a sum, the result would be NaN and fail `near`.
  noisy[frame.index({13, 28})].x() = std::nanf("");
  const Texels gpu = run_spatial(device(), frame, lists, noisy, rays, "ssr_glossy_spatial_pipeline");
  expect_output(frame, gpu, [&](Eigen::Vector2i p) { return ssgi_ref::spatial_reflection(frame, noisy, rays, p, true).value; });
}

namespace {

/// A 16 × 16 view straight at a wall `distance` away, glossy, not metallic.
SsgiFrame wall_at(float distance) {
  // The camera sits at the origin and looks along −Z, square to the wall, so the linear depth is
  // `distance` at each pixel and the temporal tests can reason with one number.
  SsgiFrame frame = make_frame(16, 16, Eigen::Vector3f::Zero(), -Eigen::Vector3f::UnitZ());
  trace_planes(frame, {{Eigen::Vector3f::UnitZ(), -distance, {0.5f, 0.0f}}});
  return frame;
}

// Blends `in.current` with `in.history` over the tiles of the indirect class; the reference is
// called with the same class bit. All inputs need one texel for each pixel of the frame.
Texels run_temporal(RenderDevice& device, const SsgiFrame& frame, const ssgi_ref::TemporalInputs& in,
                    const char* defs) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const SsgiLists lists = class_lists(device, frame, indirect_bit);
  const std::uint32_t w = frame.width, h = frame.height;
  const auto out = target(device, w, h);
  auto group = BindGroup::create(device, "temporal_bind_group", layouts.temporal_layout,
                                 {{0, rgba_input(device, w, h, in.motion_vectors)},
                                  {1, depth_input(device, w, h, frame.depth)},
                                  {2, rgba_input(device, w, h, in.current)},
                                  {3, rgba_input(device, w, h, in.history)},
                                  {4, BufferBinding{lists.tile_list}},
                                  {5, upload_frame(device, frame).surface_tags},
                                  {6, TextureView::create(out)},
                                  {7, BufferBinding{lists.counters}},
                                  {8, depth_input(device, w, h, in.previous_depth)}});
  dispatch(device, ssgi_pipeline(device, layouts, defs),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}}, tile_groups(lists));
  return read_texels(device, out);
}

/// A checker of 0.2 and 0.6 now, 0.4 in the history, everything moving by `motion`, last
/// frame's wall at linear depth `previous_distance`.
ssgi_ref::TemporalInputs checker_history(const SsgiFrame& frame, Eigen::Vector2f motion, float previous_distance) {
  ssgi_ref::TemporalInputs in;
  for (std::uint32_t y = 0; y < frame.height; ++y)
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      // 0.2 where x + y is even, 0.6 where it is odd. The history's 0.4 lies between them, so it
      // is within the range of any pixel and its direct neighbours.
      const float v = (x + y) % 2 ? 0.6f : 0.2f;
      // Alpha is 0.8 or 0.4 here and 0 in the history, so a pass that blended alpha as well would
      // give itself away.
      in.current.emplace_back(v, v, v, 1.0f - v);
      in.history.emplace_back(0.4f, 0.4f, 0.4f, 0.0f);
      in.motion_vectors.emplace_back(motion.x(), motion.y(), 0.0f, 0.0f);
      // Turns a distance into reversed depth, near / distance; element (2, 3) of the projection is
      // the near plane. The pass gets last frame's depth in this form and must linearize it before
      // comparing.
      in.previous_depth.push_back(frame.common.view.clip_from_view(2, 3) / previous_distance);
    }
  return in;
}

}  // namespace

TEST_F(SsgiDenoise, TheTemporalPassWeightsAMotionOfAQuarterByAQuarter) {
  const SsgiFrame frame = wall_at(10.3f);
  // |(0.15, 0.2)| = 0.25; last frame's wall 10.1 away: within the 2 % of 10.3.
  const ssgi_ref::TemporalInputs in = checker_history(frame, {-0.15f, -0.2f}, 10.1f);
  // The history is the same at every texel, so the result shows the weight that the motion's
  // length gives and not which texel was fetched.
  const Texels gpu = run_temporal(device(), frame, in, "temporal_pipeline");
  expect_output(frame, gpu, [&](Eigen::Vector2i p) { return ssgi_ref::temporal(frame, in, indirect_bit, p); });
  // 0.2 + (0.4 − 0.2) / 4 and 0.6 − 0.2 / 4, alpha unblended.
  EXPECT_NEAR(gpu[frame.index({4, 4})].x(), 0.25f, 1e-3f);
  // (4, 4) is one of the 0.2 texels, (5, 4) one of the 0.6 ones, so the blend is checked from
  // below and from above the history.
  EXPECT_NEAR(gpu[frame.index({5, 4})].x(), 0.55f, 1e-3f);
  // Blended by a quarter like the colour, alpha would come out as 0.3.
  EXPECT_NEAR(gpu[frame.index({5, 4})].w(), 0.4f, 1e-3f);
}

TEST_F(SsgiDenoise, TheTemporalPassRejectsHistoryAcrossADisocclusion) {
  const SsgiFrame frame = wall_at(10.3f);
  // Last frame 10.0 away: 0.3 apart, more than max(0.01, 0.02 · 10.3) = 0.206.
  const ssgi_ref::TemporalInputs in = checker_history(frame, Eigen::Vector2f::Zero(), 10.0f);
  const Texels gpu = run_temporal(device(), frame, in, "temporal_pipeline");
  // The motion is zero, so only the depth difference can make the pass drop the history. The wall
  // fills the view, so each pixel must return its current texel and none stays untouched.
  for (std::uint32_t i = 0; i < gpu.size(); ++i) EXPECT_TRUE(near(gpu[i], in.current[i])) << "pixel " << i;
}

namespace {

// Runs one blur pass in the direction given by `params`. `class_bit` lists the tiles and `label`
// names the pipeline, and the two must mean the same class, or the pass would run over tiles that
// are not its own.
Texels run_bilateral(RenderDevice& device, const SsgiFrame& frame, const Texels& input, const DenoiseParams& params,
                     const char* label, std::uint32_t class_bit) {
  const auto layouts = render_toolkit::ssgi::make_ssgi_layouts(device, TextureFormat::R32Float);
  const SsgiFrameTextures in = upload_frame(device, frame);
  const SsgiLists lists = class_lists(device, frame, class_bit);
  const std::uint32_t w = frame.width, h = frame.height;
  const auto out = target(device, w, h);
  auto group = BindGroup::create(device, "denoise_bind_group1", layouts.denoise_layout,
                                 {{0, in.normals},
                                  {1, in.hi_z},
                                  {2, rgba_input(device, w, h, input)},
                                  {3, BufferBinding{lists.tile_list}},
                                  {4, TextureView::create(out)},
                                  {5, BufferBinding{lists.counters}}});
  auto params_buffer = Buffer::create(device, {"denoise params", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
  // The struct is uploaded byte for byte, so its layout in memory must be that of the shader's
  // uniform block and fit the 16 bytes of the buffer.
  write_buffer(device, params_buffer, 0, std::as_bytes(std::span(&params, 1)));
  auto dynamic = BindGroup::create(device, "denoise_dynamic_bind_group", layouts.denoise_dynamic_layout,
                                   {{0, BufferBinding{params_buffer, 0, 16}}});
  // The parameters are the third group and come with an offset of their own, 0 here, as the buffer
  // holds a single set.
  dispatch(device, ssgi_pipeline(device, layouts, label),
           {{group, {}}, {ssgi_common_group(device, layouts, frame.common), common_offsets}, {dynamic, {0}}},
           tile_groups(lists));
  return read_texels(device, out);
}

}  // namespace

TEST_F(SsgiDenoise, ABilateralPassLeavesAUniformWallUniform) {
  const SsgiFrame frame = wall_at(4.0f);
  const Texels uniform(16 * 16, Eigen::Vector4f(0.3f, 0.5f, 0.7f, 0.9f));
  // One pass along x and one along y, with different parameters, so neither direction may change a
  // constant picture.
  for (const DenoiseParams params : {DenoiseParams{{4, 0}, 8}, DenoiseParams{{0, 4}, 32}}) {
    const Texels gpu = run_bilateral(device(), frame, uniform, params, "denoise_pipeline", indirect_bit);
    // A weighted mean of equal values returns the value up to rounding, so the first texel gets a
    // tolerance. The others must equal it exactly, which would reveal a seam at a tile or at the
    // image border that the tolerance hides.
    EXPECT_TRUE(near(gpu[0], uniform[0])) << gpu[0].transpose();
    for (const Eigen::Vector4f& texel : gpu) EXPECT_EQ(texel, gpu[0]);
  }
}

TEST_F(SsgiDenoise, BilateralPassesBlurTheirClassAlongTheirStep) {
  Texels input = noise_texels(32 * 32, 50);
  // An infinity at column 9, row 27. It must not reach a neighbour's sum: an infinite result would
  // fail `near` even against an infinite expectation, since their difference is NaN.
  input[9 + 27 * 32].y() = std::numeric_limits<float>::infinity();
  struct Case {
    const char* label;
    std::uint32_t class_bit;
    DenoiseParams params;
  };
  // Each class runs with its own pipeline, step and strength: four pixels along x, four along y,
  // one along x.
  for (const Case& c : {Case{"denoise_pipeline", indirect_bit, {{4, 0}, 8}},
                        Case{"ssr_glossy_denoise_pipeline", glossy_bit, {{0, 4}, 16}},
                        Case{"ssr_mirror_denoise_pipeline", mirror_bit, {{1, 0}, 4}}}) {
    SCOPED_TRACE(c.label);
    // Only a floor of roughness 0 belongs to the mirror class; at 0.3 the mirror case would have
    // no floor to blur.
    const SsgiFrame frame = corner(c.class_bit == mirror_bit ? 0.0f : 0.3f, 1);
    const Texels gpu = run_bilateral(device(), frame, input, c.params, c.label, c.class_bit);
    expect_output(frame, gpu, [&](Eigen::Vector2i p) {
      // Tiles without a pixel of the class are not listed: their pixels stay untouched.
      const bool listed = [&] {
        // Rounds down to the first pixel of the 8 × 8 tile: pixel (13, 28) looks through columns 8
        // to 15 and rows 24 to 31. The frame's 32 is a multiple of 8, so no tile reaches past the
        // edge.
        for (int y = p.y() / 8 * 8; y < p.y() / 8 * 8 + 8; ++y)
          for (int x = p.x() / 8 * 8; x < p.x() / 8 * 8 + 8; ++x)
            if (tag_bits(frame, {x, y}) & c.class_bit) return true;
        return false;
      }();
      return listed ? ssgi_ref::bilateral(frame, input, c.params, c.class_bit, p) : std::nullopt;
    });
  }
}

}  // namespace render_toolkit_test::ssgi_denoise_test
