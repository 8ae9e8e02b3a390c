#pragma once

// The SSGI preparation shaders' formulas on the CPU: the max-reduced depth pyramid, the
// surface tag word, tile compaction and the indirect dispatch sizes.

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace render_toolkit_test {

/// One pyramid level, rows from the top.
struct DepthLevel {
  std::uint32_t width = 0, height = 0;
  std::vector<float> depth;
  float at(std::uint32_t x, std::uint32_t y) const { return depth[std::size_t{y} * width + x]; }
};

/// Seven levels: the viewport's depth padded with 0 to whole multiples of 64, then each
/// level's 2 × 2 maxima.
std::vector<DepthLevel> hi_z_reference(const std::vector<float>& depth, std::uint32_t width, std::uint32_t height);

/// (tag bits << 8) | roughness byte; bits: mirror 1, glossy 2, indirect 4; sky is 0.
std::uint32_t surface_tag_reference(bool surface, std::uint8_t roughness_byte, std::uint8_t metallic_byte);

struct CompactedLists {
  std::set<std::pair<std::uint32_t, std::uint32_t>> rays;  ///< (packed coordinate, packed tag)
  std::set<std::uint32_t> tiles;                           ///< packed top-left pixels
};

/// The pixels whose tag has `class_bit`, one per `scale` × `scale` block (the cell at
/// `cell`), and the 8 × 8 tiles holding any pixel of the class.
CompactedLists tile_compact_reference(const std::vector<std::uint32_t>& tags, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t class_bit, std::uint32_t scale,
                                      std::array<std::uint32_t, 2> cell);

/// The dispatch triples of `rays` (64 a workgroup) and of `tiles` (one a workgroup).
std::array<std::uint32_t, 6> indirect_args_reference(std::uint32_t rays, std::uint32_t tiles);

inline std::uint32_t packed_coord(std::uint32_t x, std::uint32_t y) { return ((y & 0xFFFFu) << 16) | (x & 0xFFFFu); }

}  // namespace render_toolkit_test
