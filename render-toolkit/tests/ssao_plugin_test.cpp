/*
 * Checks the CPU side of ambient occlusion setup: the Hilbert curve lookup table, the sample
 * counts derived from a quality level, and the ordering of pipeline keys. The table is inverted
 * into a list of cells by index, so that the walk along the curve can be followed step by step.
 * The counts and the keys meet in one rule: levels that end up with the same counts after clamping
 * must share one pipeline.
 */
#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "render_toolkit/ssao/ssao_plugin.hpp"

namespace render_toolkit_test {

using namespace render_toolkit::ssao;
using Level = ScreenSpaceAmbientOcclusionQualityLevel;

TEST(SsaoHilbertIndex, TheLookUpTableWalksEveryCellOnceBetweenGridNeighboursFromTheCorner) {
  const std::vector<std::uint16_t> lut = hilbert_index_lut();
  ASSERT_EQ(lut.size(), 4096u);
  // Where each index lies: a Hilbert curve visits all 4096 cells, each step to a cell
  // sharing an edge, starting at (0, 0) and ending at the other end of the first column.
  std::vector<std::pair<int, int>> cell_of(4096, {-1, -1});
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      // The table is laid out row by row, 64 entries to a row, so (1, 0) is entry 64. The row is
      // the first argument of `hilbert_index`.
      const std::uint16_t index = lut[std::size_t(r * 64 + c)];
      ASSERT_LT(index, 4096u);
      EXPECT_EQ(index, hilbert_index(std::uint32_t(r), std::uint32_t(c)));
      // A cell still at -1 has not been claimed. With 4096 cells, indices below 4096 and no index
      // used twice, every slot of `cell_of` is filled before the walk below reads it.
      ASSERT_EQ(cell_of[index].first, -1) << "index " << index << " twice";
      cell_of[index] = {r, c};
    }
  for (std::size_t i = 1; i < 4096; ++i)
    EXPECT_EQ(std::abs(cell_of[i].first - cell_of[i - 1].first) + std::abs(cell_of[i].second - cell_of[i - 1].second), 1)
        << "step " << i;
  EXPECT_EQ(cell_of[0], (std::pair<int, int>{0, 0}));
  // The first level's quadrants: (x ≥ 32, y < 32) is walked last.
  EXPECT_EQ(hilbert_index(32, 0) / 1024, 3);
  // A quadrant holds 32 × 32 = 1024 cells, so the integer division gives its place in the walk,
  // from 0 to 3.
  EXPECT_EQ(hilbert_index(0, 32) / 1024, 1);
  EXPECT_EQ(hilbert_index(32, 32) / 1024, 2);
  EXPECT_EQ(hilbert_index(1, 0), 1);
  EXPECT_EQ(hilbert_index(0, 1), 3);
  EXPECT_EQ(cell_of[4095], (std::pair<int, int>{63, 0}));
}

TEST(SsaoSampleCounts, NamedLevelsRunAsTheyAreAndCustomCountsAreClampedToWhatTheMaskHolds) {
  struct Case {
    Level level;
    std::uint32_t slices, samples;
    bool clamped;
  };
  // Slices have a lower bound of 1 and samples stay within 1 to 16. Custom{0, 20} becomes 1 and
  // 16, while Custom{4, 16} sits right on the limit and must not be reported as clamped.
  const Case cases[] = {
      {{Level::Low{}}, 1, 2, false},          {{Level::Medium{}}, 2, 2, false},
      {{Level::High{}}, 3, 3, false},         {{Level::Ultra{}}, 9, 3, false},
      {{Level::Custom{0, 20}}, 1, 16, true},  {{Level::Custom{5, 0}}, 5, 1, true},
      {{Level::Custom{4, 16}}, 4, 16, false}, {{Level::Custom{1, 17}}, 1, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level.debug_text());
    const SsaoSampleCounts counts = ssao_sample_counts(c.level);
    EXPECT_EQ(counts.slice_count, c.slices);
    EXPECT_EQ(counts.samples_per_slice_side, c.samples);
    EXPECT_EQ(counts.clamped, c.clamped);
  }
}

TEST(SsaoPipelineKey, LevelsThatRunAlikeShareAKeyAndJitterMakesAnother) {
  const SsaoExtPipelineKey high{{Level::High{}}, false};
  const SsaoExtPipelineKey custom_high{{Level::Custom{3, 3}}, false};
  const SsaoExtPipelineKey high_jittered{{Level::High{}}, true};
  // Keys are compared through `<` alone: two are the same when neither sorts before the other,
  // which is how an ordered container decides it.
  const auto same = [](const SsaoExtPipelineKey& a, const SsaoExtPipelineKey& b) { return !(a < b) && !(b < a); };
  EXPECT_TRUE(same(high, custom_high));
  EXPECT_FALSE(same(high, high_jittered));
  // Both run with 1 slice and 16 samples, since the first is clamped to the second. Comparing the
  // raw custom values would give them separate keys.
  EXPECT_TRUE(same({{Level::Custom{0, 20}}, false}, {{Level::Custom{1, 16}}, false}));
  EXPECT_FALSE(same({{Level::Low{}}, false}, {{Level::Medium{}}, false}));
}

}  // namespace render_toolkit_test
