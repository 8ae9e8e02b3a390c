#pragma once

#include <array>
#include <cstdint>

#include "tarvensim_core/model/hfield/hfield.hpp"

namespace tarvensim_core::model::hfield {

/// Where a height field's samples lie in its shape frame: column i at
/// x = i·spacing_x − half_x, row j at y = j·spacing_y − half_y, so the grid spans
/// [−size_x, size_x] × [−size_y, size_y]. Every user of a field's geometry (its
/// bound, collision shape, sampling, ray casts and drawing) places samples by it.
struct HFieldGrid {
  float spacing_x = 0.0f;
  float spacing_y = 0.0f;
  float half_x = 0.0f;
  float half_y = 0.0f;
};

/// The grid of `ncol` × `nrow` samples over half extents `size`:
/// spacing_x = 2·size_x/(ncol − 1) and half_x = spacing_x·(ncol − 1)/2 (likewise
/// along y). A single column (row) has no spacing and no extent.
HFieldGrid sample_grid(std::array<float, 2> size, std::uint64_t nrow, std::uint64_t ncol);

/// The grid of a height-field asset.
inline HFieldGrid sample_grid(const HField& field) { return sample_grid(field.size, field.nrow, field.ncol); }

}  // namespace tarvensim_core::model::hfield
