/*
 * Supplies the camera's sub-pixel offset for a frame from a fixed eight-entry table of centred
 * Halton points in bases 2 and 3.
 */
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"

#include <array>

namespace render_toolkit::taa {

// Depends on the frame count alone, so equal counts give equal offsets. Both components stay
// strictly within ±0.5.
Eigen::Vector2f taa_jitter(std::uint32_t frame_count) {
  // (H2(k) − 0.5, H3(k) − 0.5) for k = 1..7 after (0, 0): H2 = 1/2, 1/4, 3/4, 1/8, 5/8, 3/8, 7/8;
  // H3 = 1/3, 2/3, 1/9, 4/9, 7/9, 2/9, 5/9.
  static constexpr std::array<std::array<float, 2>, 8> offsets{{{0.0f, 0.0f},
                                                                 {0.0f, -1.0f / 6.0f},
                                                                 {-0.25f, 1.0f / 6.0f},
                                                                 {0.25f, -7.0f / 18.0f},
                                                                 {-0.375f, -1.0f / 18.0f},
                                                                 {0.125f, 5.0f / 18.0f},
                                                                 {-0.125f, -5.0f / 18.0f},
                                                                 {0.375f, 1.0f / 18.0f}}};
  // Frame 10 takes entry 2, (-0.25, 1/6). As 8 divides 2^32, the cycle stays unbroken when the
  // counter wraps.
  const auto& offset = offsets[frame_count % offsets.size()];
  return {offset[0], offset[1]};
}

}  // namespace render_toolkit::taa
