/*
 * Computes on the CPU the max depth pyramid, the surface tag words, the ray and tile lists of a
 * class and the indirect dispatch sizes. The functions share no state, only formats: compaction
 * filters tags by the bits that surface_tag_reference packs, and the lengths of its lists are the
 * counts that indirect_args_reference takes.
 */
#include "support/ssgi_reference.hpp"

#include <algorithm>

namespace render_toolkit_test {

std::vector<DepthLevel> hi_z_reference(const std::vector<float>& depth, std::uint32_t width, std::uint32_t height) {
  // Rounding up to multiples of 64 lets six halvings divide evenly. The padding holds depth 0,
  // which never beats a surface in the max.
  DepthLevel base{(width + 63) / 64 * 64, (height + 63) / 64 * 64, {}};
  base.depth.assign(std::size_t{base.width} * base.height, 0.0f);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) base.depth[std::size_t{y} * base.width + x] = depth[std::size_t{y} * width + x];
  std::vector<DepthLevel> levels{base};
  while (levels.size() < 7) {
    // This reference dies at the push_back below, so the level must be complete by then.
    const DepthLevel& below = levels.back();
    DepthLevel level{below.width / 2, below.height / 2, {}};
    for (std::uint32_t y = 0; y < level.height; ++y)
      for (std::uint32_t x = 0; x < level.width; ++x)
        level.depth.push_back(std::max({below.at(2 * x, 2 * y), below.at(2 * x + 1, 2 * y), below.at(2 * x, 2 * y + 1),
                                        below.at(2 * x + 1, 2 * y + 1)}));
    levels.push_back(std::move(level));
  }
  return levels;
}

std::uint32_t surface_tag_reference(bool surface, std::uint8_t roughness_byte, std::uint8_t metallic_byte) {
  const bool glossy = surface && roughness_byte > 0;
  const bool mirror = surface && !glossy;
  const bool indirect = surface && metallic_byte < 255;
  const std::uint32_t bits = (indirect ? 4u : 0u) | (glossy ? 2u : 0u) | (mirror ? 1u : 0u);
  return surface ? (bits << 8) | roughness_byte : 0u;
}

CompactedLists tile_compact_reference(const std::vector<std::uint32_t>& tags, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t class_bit, std::uint32_t scale,
                                      std::array<std::uint32_t, 2> cell) {
  CompactedLists lists;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t tag = tags[std::size_t{y} * width + x];
      if (((tag >> 8) & class_bit) == 0) continue;
      // Rounds down to the tile's corner: (13, 9) gives (8, 8). The tile is kept even if none of
      // its pixels is traced.
      lists.tiles.insert(packed_coord(x / 8 * 8, y / 8 * 8));
      if (scale <= 1 || (x % scale == cell[0] && y % scale == cell[1])) lists.rays.insert({packed_coord(x, y), tag});
    }
  return lists;
}

namespace {

// Spreads n over three axes and may round up: 100000 gives 65535 × 2 × 1, which is more than n.
// For n = 0 the zero x makes the dispatch do nothing.
std::array<std::uint32_t, 3> dispatch_size(std::uint32_t n) {
  if (n == 0) return {0, 1, 1};
  constexpr std::uint32_t max_groups = 65535;
  const std::uint32_t x = std::min(n, max_groups);
  const std::uint32_t r = (n + x - 1) / x;
  const std::uint32_t y = std::min(r, max_groups);
  return {x, y, (r + y - 1) / y};
}

}  // namespace

std::array<std::uint32_t, 6> indirect_args_reference(std::uint32_t rays, std::uint32_t tiles) {
  // Rounds up without adding 63 first, which could wrap for huge counts: 65 rays need 2 groups.
  // Tiles take one group each.
  const auto r = dispatch_size(rays / 64 + (rays % 64 != 0 ? 1 : 0));
  const auto t = dispatch_size(tiles);
  return {r[0], r[1], r[2], t[0], t[1], t[2]};
}

}  // namespace render_toolkit_test
