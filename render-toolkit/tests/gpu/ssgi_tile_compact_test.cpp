/*
 * Runs two compute steps on small inputs and compares them with CPU references. The first turns a
 * texture of surface tags into a ray list, a roughness list that shares its slots, a tile list and
 * two counters. The order of tiles in the output is left free, so lists are compared as sets,
 * while the order inside a tile is checked separately. The second turns a ray count and a tile
 * count into two dispatch sizes.
 */
#include <cstdint>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_reference.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;
using render_toolkit::ssgi::make_ssgi_layouts;
using render_toolkit::ssgi::ScreenSpaceGiPipelines;

class SsgiTileCompact : public app_framework_testing::GpuTest {};

struct CompactCase {
  const char* name;
  const char* label;
  // The bit as it stands in tag >> 8: mirror 1, glossy 2, indirect 4. A tag of 1280 is in classes
  // 1 and 4.
  std::uint32_t class_bit;
  std::uint32_t scale;
  std::array<std::uint32_t, 2> cell;
};

TEST_F(SsgiTileCompact, ListsEqualTheReferenceAsSetsForEachRayClassAndTracedCell) {
  constexpr std::uint32_t w = 44, h = 20;  // partial tiles on the right and at the bottom
  std::mt19937 random(85);
  std::vector<std::uint32_t> tags(w * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // The tile at (8, 8) is all sky, so some tiles have no pixel of any class.
      const bool sky = (x / 8 == 1 && y / 8 == 1) || random() % 5 == 0;
      // Non-mirror roughness starts at 1, since 0 would move the pixel to the mirror class.
      const std::uint8_t roughness = random() % 3 == 0 ? 0 : std::uint8_t(1 + random() % 255);
      tags[y * w + x] = surface_tag_reference(!sky, roughness, random() % 4 == 0 ? 255 : 0);
    }
  // The tags are at most 1791, so the conversion to 16-bit floats loses nothing.
  std::vector<Eigen::half> halves;
  for (std::uint32_t tag : tags) halves.push_back(Eigen::half(float(tag)));

  RenderDevice& gpu = device();
  const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(gpu, TextureFormat::R32Float);
  auto tag_texture = TextureView::create(
      ssgi_texture(gpu, TextureFormat::R16Float, w, h, 1, sampled_input, std::as_bytes(std::span(halves))));
  const CompactCase cases[] = {
      {"mirror", "tile_compact_mirror_pipeline", 1, 1, {0, 0}},
      {"glossy", "tile_compact_glossy_pipeline", 2, 1, {0, 0}},
      {"indirect", "tile_compact_indirect_pipeline", 4, 1, {0, 0}},
      {"indirect at half resolution, cell (1, 0)", "tile_compact_indirect_pipeline", 4, 2, {1, 0}},
      {"glossy at quarter resolution, cell (3, 2)", "tile_compact_glossy_pipeline", 2, 4, {3, 2}},
  };
  for (const CompactCase& c : cases) {
    SCOPED_TRACE(c.name);
    SsgiCommon common = ssgi_common(w, h);
    common.settings.resolution_scale = c.scale;
    common.sample_data.subframe_offset = {float(c.cell[0]), float(c.cell[1])};
    // One slot per pixel is the worst case, reached when every pixel traces a ray. The fill of all
    // ones is no coordinate inside the view, so a slot counted but left unwritten breaks the set
    // comparison.
    auto extract_roughness = word_buffer(gpu, std::vector<std::uint32_t>(w * h, ~0u));
    auto ray_list = word_buffer(gpu, std::vector<std::uint32_t>(w * h, ~0u));
    // 44 × 20 pixels make 6 × 3 = 18 tiles of 8 × 8, counting the partial ones.
    auto tile_list = word_buffer(gpu, std::vector<std::uint32_t>(18, ~0u));
    // Word 0 counts rays and word 1 tiles. Fresh zeroed counters for each case keep one case's
    // lengths out of the next.
    auto counters = word_buffer(gpu, {0, 0});
    auto group = BindGroup::create(gpu, "tile compact", layouts.tile_compact_layout,
                                   {{0, tag_texture},
                                    {1, BufferBinding{extract_roughness}},
                                    {2, BufferBinding{ray_list}},
                                    {3, BufferBinding{tile_list}},
                                    {4, BufferBinding{counters}}});
    dispatch(gpu, ssgi_pipeline(gpu, layouts, c.label),
             {{group, {}}, {ssgi_common_group(gpu, layouts, common), common_offsets}}, (w + 7) / 8, (h + 7) / 8);

    const CompactedLists expected = tile_compact_reference(tags, w, h, c.class_bit, c.scale, c.cell);
    const std::vector<std::uint32_t> count = read_words(gpu, counters);
    // These must hold before the lists are read, as the counts bound the loops below. They also
    // expose duplicates, which a set alone would hide: with equal counts, a repeated entry leaves
    // the set one short.
    ASSERT_EQ(count[0], expected.rays.size());
    ASSERT_EQ(count[1], expected.tiles.size());
    const std::vector<std::uint32_t> rays = read_words(gpu, ray_list), roughness = read_words(gpu, extract_roughness),
                                     tiles = read_words(gpu, tile_list);
    CompactedLists got;
    // Ray and roughness are inserted as a pair, so a roughness written to another ray's slot fails
    // too.
    for (std::uint32_t i = 0; i < count[0]; ++i) got.rays.insert({rays[i], roughness[i]});
    for (std::uint32_t i = 0; i < count[1]; ++i) got.tiles.insert(tiles[i]);
    EXPECT_EQ(got.rays, expected.rays);
    EXPECT_EQ(got.tiles, expected.tiles);
    // Each tile's rays take consecutive slots, row by row.
    std::map<std::uint32_t, std::vector<std::uint32_t>> slots_of_tile;
    // A ray holds x in its low 16 bits and y in its high ones; the ray at (43, 19) belongs to tile
    // (5, 2). Slots are added in ascending order, which the neighbour checks rely on.
    for (std::uint32_t i = 0; i < count[0]; ++i) slots_of_tile[packed_coord((rays[i] & 0xFFFF) / 8, (rays[i] >> 16) / 8)].push_back(i);
    for (const auto& [tile, slots] : slots_of_tile)
      for (std::size_t k = 1; k < slots.size(); ++k) {
        EXPECT_EQ(slots[k], slots[k - 1] + 1);
        // Compares row-major pixel indices: (15, 0) is 15 and (8, 1) is 52, so a tile's first row
        // comes before its second.
        EXPECT_LT((rays[slots[k - 1]] >> 16) * w + (rays[slots[k - 1]] & 0xFFFF),
                  (rays[slots[k]] >> 16) * w + (rays[slots[k]] & 0xFFFF));
      }
  }
}

class SsgiIndirectArgs : public app_framework_testing::GpuTest {};

TEST_F(SsgiIndirectArgs, SplitsTheListLengthsIntoDispatchTriples) {
  struct Case {
    std::uint32_t rays, tiles;
    std::array<std::uint32_t, 6> expected;
  };
  // Rays go 64 to a group, rounded up: 130 rays need 3. Tiles take a group each. Above 65535
  // groups x stays at 65535 and y grows, so 70000 tiles give 65535 × 2. In the last case, adding
  // 63 before dividing would wrap to 62 and yield no groups; the right count is 67108864, which
  // needs 1025 rows.
  const Case cases[] = {
      {130, 0, {3, 1, 1, 0, 1, 1}},
      {0, 70000, {0, 1, 1, 65535, 2, 1}},
      {70000u * 64, 1, {65535, 2, 1, 1, 1, 1}},
      {64, 65535, {1, 1, 1, 65535, 1, 1}},
      {0, 0, {0, 1, 1, 0, 1, 1}},
      {0xFFFFFFFFu, 0, {65535, 1025, 1, 0, 1, 1}},  // no overflow rounding up
  };
  RenderDevice& gpu = device();
  const ScreenSpaceGiPipelines layouts = make_ssgi_layouts(gpu, TextureFormat::R32Float);
  const auto pipeline = ssgi_pipeline(gpu, layouts, "indirect_args_pipeline");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rays << " rays, " << c.tiles << " tiles");
    ASSERT_EQ(indirect_args_reference(c.rays, c.tiles), c.expected);
    // No expected triple contains 7, so a word the shader leaves unwritten shows up.
    auto args = word_buffer(gpu, std::vector<std::uint32_t>(6, 7));
    auto group = BindGroup::create(gpu, "indirect args", layouts.indirect_args_layout,
                                   {{0, BufferBinding{word_buffer(gpu, {c.rays, c.tiles})}}, {1, BufferBinding{args}}});
    dispatch(gpu, pipeline, {{group, {}}}, 1);
    const std::vector<std::uint32_t> words = read_words(gpu, args);
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.end()),
              std::vector<std::uint32_t>(c.expected.begin(), c.expected.end()));
  }
}

}  // namespace render_toolkit_test
