/*
 * Spreads grid samples evenly over a centred rectangle, columns along x and rows along y, and
 * derives the half extents back from the resulting spacing.
 */
#include "tarvensim_core/model/hfield/grid.hpp"

namespace tarvensim_core::model::hfield {

namespace {

// The ends carry samples, so 5 samples over a half extent of 2 are 4 / 4 = 1 apart; a lone sample
// gets 0 instead of a division by zero.
float spacing(float half_extent, std::uint64_t count) {
  return count > 1 ? 2.0f * half_extent / static_cast<float>(count - 1) : 0.0f;
}

/// spacing·(count − 1)/2: the field's half extent as the sample positions reach it.
float half_of(float step, std::uint64_t count) {
  return count > 1 ? 0.5f * step * static_cast<float>(count - 1) : 0.0f;
}

}  // namespace

HFieldGrid sample_grid(std::array<float, 2> size, std::uint64_t nrow, std::uint64_t ncol) {
  HFieldGrid grid;
  grid.spacing_x = spacing(size[0], ncol);
  grid.spacing_y = spacing(size[1], nrow);
  grid.half_x = half_of(grid.spacing_x, ncol);
  grid.half_y = half_of(grid.spacing_y, nrow);
  return grid;
}

}  // namespace tarvensim_core::model::hfield
