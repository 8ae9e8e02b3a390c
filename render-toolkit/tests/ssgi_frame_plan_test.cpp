/*
 * Tests the parts of screen space global illumination that can be worked out without a GPU:
 * clamping of settings, texture and buffer sizes, the per-frame sample sequence, dispatch sizes
 * and the ordered list of passes. Sizes derive from the viewport and the resolution scale, and the
 * pass list depends on the two denoise strengths. Passes name their pipelines and textures by
 * pointer to member, which lets the tests compare them without creating any GPU object.
 */
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit_test {

using namespace render_toolkit::ssgi;
using app_framework::render::TextureFormat;

TEST(SsgiExtraction, SettingsAreClampedToWhatThePassesAccept) {
  struct Case {
    const char* name;
    ScreenSpaceGlobalIllumination in, out;
  };
  // NaN fails every ordering comparison, so a plain clamp would let it through. Thickness and
  // intensity therefore fall back to their defaults, 0.25 and 1.0, when they are not finite;
  // finite values go to the nearest bound, so an intensity of -1 becomes 0 but negative infinity
  // becomes 1.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The values are in declaration order, starting with the resolution scale, which moves up to the
  // next of 1, 2, 4 and 8: 3 gives 4, 5 gives 8, 0 gives 1, and 9 is held at 8.
  const std::vector<Case> cases{
      {"out of range everywhere", {3, 0, 100, nan, -1.0f, 7, 0, 2}, {4, 1, 64, 0.25f, 0.0f, 3, 1, 2}},
      {"within range unchanged", {2, 16, 64, 10.0f, 16.0f, 3, 512, 3}, {2, 16, 64, 10.0f, 16.0f, 3, 512, 3}},
      {"above the largest", {9, 17, 65, 11.0f, 17.0f, 4, 513, 9}, {8, 16, 64, 10.0f, 16.0f, 3, 512, 3}},
      {"scale 0 and infinite floats", {0, 1, 1, inf, -inf, 0, 1, 0}, {1, 1, 1, 0.25f, 1.0f, 0, 1, 0}},
      {"scale 5", {5, 1, 1, 0.0f, 0.0f, 1, 1, 1}, {8, 1, 1, 0.0f, 0.0f, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenSpaceGlobalIllumination in = c.in, out = c.out;
    in.target = out.target = {1, 2, 3, 4};
    in.viewport = out.viewport = {5, 6, 7, 8};  // copied as they are
    EXPECT_EQ(clamp_settings(in), out);
  }
}

TEST(SsgiResources, TextureAndBufferSizesFollowTheViewportAndScale) {
  struct Case {
    Size2 viewport;
    std::uint32_t scale;
    Size2 scaled, hi_z;
    std::uint64_t tile_bytes;
  };
  // The depth pyramid is rounded up to multiples of 64 per side: 720 becomes 768, 1080 becomes
  // 1088, and 65 × 63 becomes 128 × 64. The tile list takes 4 bytes for each 8 × 8 tile, partly
  // covered ones included, so 65 × 63 needs 9 × 8 tiles. A 1 × 1 viewport at scale 8 still gets
  // one texel.
  for (const Case& c : std::vector<Case>{{{1280, 720}, 2, {640, 360}, {1280, 768}, 57'600},
                                         {{1, 1}, 8, {1, 1}, {64, 64}, 4},
                                         {{1920, 1080}, 4, {480, 270}, {1920, 1088}, 4 * 240 * 135},
                                         {{65, 63}, 1, {65, 63}, {128, 64}, 4 * 9 * 8}}) {
    SCOPED_TRACE(testing::Message() << c.viewport.width << "x" << c.viewport.height << " /" << c.scale);
    const auto textures = ssgi_texture_descriptors(c.viewport, c.scale, TextureFormat::R32Float);
    std::set<std::string> labels;
    for (const auto& t : textures) {
      labels.insert(t.label);
      const Size2 size{t.size.width, t.size.height};
      if (t.label == "hierarchical_depth_texture") {
        EXPECT_EQ(size, c.hi_z);
        // Seven levels mean six halvings, which take a side of 64 down to exactly 1. This is why
        // the multiple of 64 matters: no level has to round.
        EXPECT_EQ(t.mip_level_count, 7u);
        EXPECT_EQ(t.format, TextureFormat::R32Float);
      } else if (t.label == "ssgi_noisy_texture" || t.label == "ssgi_reflection_noisy_texture" ||
                 t.label == "ssgi_reflection_pdf_texture") {
        EXPECT_EQ(size, c.scaled) << t.label;
      } else {
        EXPECT_EQ(size, c.viewport) << t.label;
      }
    }
    // The set drops repeats, so 14 also means that no two labels clash. The branches above pick
    // the expected size by label, and a renamed texture would fall into the full viewport branch.
    EXPECT_EQ(labels.size(), 14u);
    const auto buffers = ssgi_buffer_descriptors(c.viewport);
    // One factor is widened first so that the product is formed in 64 bits. The resolution scale
    // plays no part in the buffer sizes.
    const std::uint64_t pixels = std::uint64_t{c.viewport.width} * c.viewport.height;
    EXPECT_EQ(buffers[0].size, 4 * pixels);
    EXPECT_EQ(buffers[1].size, 4 * pixels);
    EXPECT_EQ(buffers[2].label, "denoise_tile_list_buffer");
    EXPECT_EQ(buffers[2].size, c.tile_bytes);
    EXPECT_EQ(buffers[3].size, 12u);
    EXPECT_EQ(buffers[4].size, 36u);
  }
}

TEST(SsgiResources, OnlyTheHistoriesAreCopyTargetsAndOnlyThePrevRadianceIsDrawnInto) {
  using app_framework::render::TextureUsage;
  for (const auto& t : ssgi_texture_descriptors({16, 16}, 2, TextureFormat::R16Float)) {
    const bool history = t.label == "ssgi_prev_indirect_texture" || t.label == "ssgi_prev_reflection_texture";
    // Comparing the flag with the expected truth value checks both directions: the histories must
    // have the usage and the other textures must not.
    EXPECT_EQ((t.usage & TextureUsage::CopyDst) != 0, history) << t.label;
    EXPECT_EQ((t.usage & TextureUsage::RenderAttachment) != 0, t.label == "ssgi_prev_radiance_texture") << t.label;
    EXPECT_NE(t.usage & TextureUsage::StorageBinding, 0u) << t.label;
  }
}

TEST(SsgiSampleSequence, HaltonJitterAndSubframeCellsAdvancePerFrame) {
  // The function mirrors the digits of the index behind the point. In base 2, 3 is 11 and becomes
  // 0.11, which is 0.75; in base 3, 3 is 10 and becomes 0.01, which is 1/9.
  EXPECT_FLOAT_EQ(radical_inverse(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(radical_inverse(2, 2), 0.25f);
  EXPECT_FLOAT_EQ(radical_inverse(3, 2), 0.75f);
  EXPECT_FLOAT_EQ(radical_inverse(1, 3), 1.0f / 3);
  EXPECT_FLOAT_EQ(radical_inverse(2, 3), 2.0f / 3);
  EXPECT_FLOAT_EQ(radical_inverse(3, 3), 1.0f / 9);

  struct Frame {
    std::array<float, 2> subframe_offset, offset;
    std::uint32_t index, subframe;
  };
  // At scale 2 the four cells are visited in the order (0, 0), (1, 1), (1, 0), (0, 1), and the
  // jitter moves on every second frame. The offsets belong to the current frame, while the index
  // and the sub-frame are already advanced, so the first upload holds index 1 and the fourth wraps
  // the sub-frame to 0.
  const std::vector<Frame> frames{{{0, 0}, {0, 0}, 1, 1},
                                  {{1, 1}, {0, 0}, 2, 2},
                                  {{1, 0}, {0.5f, 1.0f / 3}, 3, 3},
                                  {{0, 1}, {0.5f, 1.0f / 3}, 4, 0}};
  SampleData state;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const SampleData upload = advance_sample_data(state, 2);
    EXPECT_EQ(upload.subframe_offset, frames[i].subframe_offset);
    EXPECT_FLOAT_EQ(upload.offset[0], frames[i].offset[0]);
    EXPECT_FLOAT_EQ(upload.offset[1], frames[i].offset[1]);
    EXPECT_EQ(upload.index, frames[i].index);
    EXPECT_EQ(upload.subframe, frames[i].subframe);
  }
}

TEST(SsgiSampleSequence, EveryCellOfTheBlockIsTracedOncePerCycleAndTheJitterRepeats) {
  for (std::uint32_t s : {2u, 4u, 8u}) {
    SCOPED_TRACE(s);
    SampleData state;
    std::set<std::pair<float, float>> cells;
    // One cycle is s × s frames, so 4, 16 or 64. As many distinct cells as frames means that none
    // was traced twice.
    for (std::uint32_t f = 0; f < s * s; ++f) {
      const SampleData upload = advance_sample_data(state, s);
      EXPECT_LT(upload.subframe_offset[0], static_cast<float>(s));
      EXPECT_LT(upload.subframe_offset[1], static_cast<float>(s));
      cells.emplace(upload.subframe_offset[0], upload.subframe_offset[1]);
    }
    EXPECT_EQ(cells.size(), s * s);
    EXPECT_EQ(state.subframe, 0u);
    SampleData wrap;
    // The index returns to 0 after 64 × s frames, for example 128 at scale 2. A fresh state is
    // used because the one above has already advanced.
    for (std::uint32_t f = 0; f < 64 * s; ++f) advance_sample_data(wrap, s);
    EXPECT_EQ(wrap.index, 0u);
  }
  SampleData full;  // scale 1 traces every pixel: no cell, the sub-frame stays
  const SampleData upload = advance_sample_data(full, 1);
  EXPECT_EQ(upload.subframe_offset, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(upload.subframe, 0u);
  EXPECT_FLOAT_EQ(advance_sample_data(full, 1).offset[0], 0.5f);
}

TEST(SsgiPasses, DispatchSizesCoverTheViewportAndThePyramid) {
  struct Case {
    Size2 viewport, v8, z16, z128;
  };
  // The first size is the viewport over 8, rounded up. The other two start from the pyramid's
  // padded size: 1080 is padded to 1088, which gives 68 groups of 16 and, rounded up from 8.5, 9
  // groups of 128. A 1 × 1 viewport is padded to 64 × 64 and so needs 4 × 4 groups of 16.
  for (const Case& c : std::vector<Case>{{{1920, 1080}, {240, 135}, {120, 68}, {15, 9}},
                                         {{1, 1}, {1, 1}, {4, 4}, {1, 1}},
                                         {{1280, 720}, {160, 90}, {80, 48}, {10, 6}}}) {
    const SsgiDispatchSizes sizes = ssgi_dispatch_sizes(c.viewport);
    EXPECT_EQ(sizes.v8, c.v8);
    EXPECT_EQ(sizes.z16, c.z16);
    EXPECT_EQ(sizes.z128, c.z128);
  }
}

namespace {

using Pipes = ScreenSpaceGiPipelines;

/// The steps' pipelines with their denoise entries (-1 for none), in order.
std::vector<std::pair<Pipes::Id Pipes::*, int>> pipelines_of(const std::vector<SsgiStep>& steps) {
  std::vector<std::pair<Pipes::Id Pipes::*, int>> out;
  // Copy steps run no pipeline and are left out, so positions in the result do not match positions
  // in `steps`.
  for (const SsgiStep& s : steps)
    if (s.kind != SsgiStep::Kind::Copy) out.emplace_back(s.pipeline, s.denoise_entry ? int(*s.denoise_entry) : -1);
  return out;
}

}  // namespace

TEST(SsgiPasses, TheSequenceHasTwentyFivePassesWithTheDenoiseEntriesOfItsStrengths) {
  ScreenSpaceGlobalIllumination settings;
  // The two strengths differ on purpose, to show which pass follows which: reflection strength 2
  // selects entries 2 and 3 for the glossy pair, and indirect strength 3 selects 4 and 5. The
  // mirror pair runs with 6 and 7.
  settings.r_denoise_offset = 2;
  settings.gi_denoise_offset = 3;
  const auto steps = ssgi_steps(settings, {64, 64});
  ASSERT_EQ(steps.size(), 25u);
  const std::vector<std::pair<Pipes::Id Pipes::*, int>> bilaterals{
      {&Pipes::ssr_mirror_denoise_pipeline, 6}, {&Pipes::ssr_mirror_denoise_pipeline, 7},
      {&Pipes::ssr_glossy_denoise_pipeline, 2}, {&Pipes::ssr_glossy_denoise_pipeline, 3},
      {&Pipes::denoise_pipeline, 4},            {&Pipes::denoise_pipeline, 5}};
  std::vector<std::pair<Pipes::Id Pipes::*, int>> found;
  for (const auto& p : pipelines_of(steps))
    if (p.second >= 0) found.push_back(p);
  EXPECT_EQ(found, bilaterals);
  // The histories are the temporal results before their bilateral blur.
  EXPECT_EQ(steps[14].kind, SsgiStep::Kind::Copy);
  // The step just before the copy must be the temporal pass, and the blur comes after it. Copying
  // after the blur would feed blurred results back into the next frame, and the blur would build
  // up.
  EXPECT_EQ(steps[13].pipeline, &Pipes::ssr_glossy_temporal_pipeline);
  EXPECT_EQ(steps[14].destination, &ScreenSpaceGiResources::ssgi_prev_reflection_texture);
  EXPECT_EQ(steps[21].kind, SsgiStep::Kind::Copy);
  EXPECT_EQ(steps[20].pipeline, &Pipes::temporal_pipeline);
  EXPECT_EQ(steps[21].source, &ScreenSpaceGiResources::ssgi_radiance_texture);
  EXPECT_EQ(steps.back().pipeline, &Pipes::upsample_pipeline);
  // Ray passes read the first triple, the tile passes the second.
  for (const SsgiStep& s : steps) {
    const bool rays = s.label == "ssr" || s.label == "ssid", tiles = s.label.starts_with("denoise");
    if (rays || tiles) {
      // Indirect dispatches take their group counts from a buffer, so the offset decides which
      // counts a pass runs with. Mixing up the two offsets would run ray passes over the tile
      // count.
      EXPECT_TRUE(s.dispatch.indirect) << s.label;
      EXPECT_EQ(s.dispatch.offset, rays ? ray_dispatch_offset : tile_dispatch_offset) << s.label;
    }
  }
}

TEST(SsgiPasses, AZeroDenoiseStrengthDropsItsBilateralPair) {
  struct Case {
    std::uint32_t r, g;
    std::size_t count;
    bool glossy_pair, indirect_pair;
  };
  // Starting from 25 passes, a zero strength removes two: 23 remain with one strength at zero and
  // 21 with both.
  for (const Case& c : std::vector<Case>{{0, 3, 23, false, true}, {3, 0, 23, true, false}, {0, 0, 21, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g);
    ScreenSpaceGlobalIllumination settings;
    settings.r_denoise_offset = c.r;
    settings.gi_denoise_offset = c.g;
    const auto steps = ssgi_steps(settings, {64, 64});
    EXPECT_EQ(steps.size(), c.count);
    const auto pipelines = pipelines_of(steps);
    const auto has = [&](Pipes::Id Pipes::*member) {
      return std::ranges::any_of(pipelines, [&](const auto& p) { return p.first == member; });
    };
    EXPECT_EQ(has(&Pipes::ssr_glossy_denoise_pipeline), c.glossy_pair);
    EXPECT_EQ(has(&Pipes::denoise_pipeline), c.indirect_pair);
    EXPECT_TRUE(has(&Pipes::ssr_mirror_denoise_pipeline));  // the mirror pair always runs
    // Counts the steps by their `kind` member. Both history copies must survive when the blurs are
    // dropped, as the temporal passes still need them.
    EXPECT_EQ(std::ranges::count(steps, SsgiStep::Kind::Copy, &SsgiStep::kind), 2);
  }
}

}  // namespace render_toolkit_test
