/*
 * Turns cells of a 64 × 64 grid into positions along a Hilbert curve, tabulates them for use as a
 * lookup texture, and brings requested sample counts into the supported range.
 */
#include <algorithm>
#include <utility>

#include "render_toolkit/ssao/ssao_plugin.hpp"

namespace render_toolkit::ssao {

std::uint16_t hilbert_index(std::uint32_t x, std::uint32_t y) {
  constexpr std::uint32_t width = 64;
  std::uint32_t index = 0;
  // Each level picks a quadrant, adds the cells that precede it, then mirrors and swaps the axes
  // so that the next level sees the curve in its base orientation. For (63, 0) every level adds 3
  // × level², which sums to 4095, the largest index, so the result fits 16 bits.
  for (std::uint32_t level = width / 2; level > 0; level /= 2) {
    const std::uint32_t rx = (x & level) != 0 ? 1 : 0;
    const std::uint32_t ry = (y & level) != 0 ? 1 : 0;
    index += level * level * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = width - 1 - x;
        y = width - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return static_cast<std::uint16_t>(index);
}

std::vector<std::uint16_t> hilbert_index_lut() {
  std::vector<std::uint16_t> texels(64 * 64);
  // The row is passed as x and the column as y.
  for (std::uint32_t r = 0; r < 64; ++r)
    for (std::uint32_t c = 0; c < 64; ++c) texels[r * 64 + c] = hilbert_index(r, c);
  return texels;
}

SsaoSampleCounts ssao_sample_counts(const ScreenSpaceAmbientOcclusionQualityLevel& level) {
  const std::uint32_t slices = level.slice_count(), samples = level.samples_per_slice_side();
  // A request for 0 slices and 20 samples becomes 1 and 16, and clamped then records that it was
  // altered.
  SsaoSampleCounts counts{std::max(slices, 1u), std::clamp(samples, 1u, 16u), false};
  counts.clamped = counts.slice_count != slices || counts.samples_per_slice_side != samples;
  return counts;
}

}  // namespace render_toolkit::ssao
