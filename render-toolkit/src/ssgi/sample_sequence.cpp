#include <bit>

#include "render_toolkit/ssgi/frame_resources.hpp"

namespace render_toolkit::ssgi {

float radical_inverse(std::uint32_t k, std::uint32_t base) {
  double value = 0.0, digit_weight = 1.0 / base;
  for (; k > 0; k /= base, digit_weight /= base) value += static_cast<double>(k % base) * digit_weight;
  return static_cast<float>(value);
}

SampleData advance_sample_data(SampleData& state, std::uint32_t s) {
  SampleData upload;
  const std::uint32_t k_point = state.index / s;
  upload.offset = {radical_inverse(k_point, 2), radical_inverse(k_point, 3)};
  state.index = (state.index + 1) % (64 * s);
  if (s > 1) {
    // Bits 2i and 2i + 1 of the sub-frame give cell bit k − 1 − i: x = b0 ⊕ b1, y = b0,
    // the 2 × 2 ordered-dither order repeated per quadrant level.
    const auto k = static_cast<std::uint32_t>(std::countr_zero(s));
    std::uint32_t x = 0, y = 0;
    for (std::uint32_t i = 0; i < k; ++i) {
      const std::uint32_t b0 = (state.subframe >> (2 * i)) & 1u, b1 = (state.subframe >> (2 * i + 1)) & 1u;
      x |= (b0 ^ b1) << (k - 1 - i);
      y |= b0 << (k - 1 - i);
    }
    upload.subframe_offset = {static_cast<float>(x), static_cast<float>(y)};
    state.subframe = (state.subframe + 1) % (s * s);
  }
  upload.index = state.index;
  upload.subframe = state.subframe;
  return upload;
}

}  // namespace render_toolkit::ssgi
