#pragma once

// The TAA shader's formulas on the CPU, pixel by pixel, with the samplers' rules:
// nearest and bilinear reads (texel centres at (i + 0.5) / size), clamped to the edge.

#include <cstdint>
#include <vector>

#include "support/shader_harness.hpp"

namespace render_toolkit_test {

struct TaaInputs {
  std::uint32_t size = 16;
  Texels view_target, history, motion_vectors;  // motion in red and green
  std::vector<float> depth;
};

struct TaaOutputs {
  Texels view_target, history;
  /// The frame's share of each pixel, and whether its history was clipped.
  std::vector<float> current_share;
  std::vector<bool> clipped;
};

TaaOutputs taa_reference(const TaaInputs& inputs, bool tonemap, bool reset);

}  // namespace render_toolkit_test
