#pragma once

// Bilinear sampling of a height field placed in the world by a geometry's pose,
// shared by `GeomHField.sample_height` and the terrain scanner.

#include <cstdint>
#include <span>

#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_hl/model/pose.hpp"

namespace tarvensim_python::elements::geom {

/// The sampling parameters of a grid centred on the geometry origin: column i at
/// local x = i·dx − offset_x, row j at local y = j·dy − offset_y.
struct HFieldGrid {
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  float dx = 0.0f;
  float dy = 0.0f;
  float offset_x = 0.0f;
  float offset_y = 0.0f;
};

/// The grid of a height field (`tarvensim_core::model::hfield::sample_grid`: dx =
/// 2·size_x / (ncol − 1), offset_x = dx·(ncol − 1)/2, likewise along y). A single
/// column (row) has no spacing: every x (y) maps to it. Faults for a field without
/// rows or columns, or with fewer heights than nrow·ncol.
HFieldGrid grid_of(const tarvensim_core::model::hfield::HField& field);

/// The height at local (x, y): u = (x + offset_x)/dx and v = (y + offset_y)/dy are
/// clamped to the grid (outside points take the nearest edge; NaN stays NaN and
/// reads cell 0), then the four neighbours are blended:
/// (1−fy)((1−fx)h00) + (1−fy)(fx·h10) + fy((1−fx)h01) + fy(fx·h11), in that order.
float sample_hfield_local_z(std::span<const float> heights, const HFieldGrid& grid, float x, float y);

/// The world z of the surface point above the world point (x, y, 0): the point is
/// brought into the geometry frame (L = Rᵀ(P − t)), its local height h sampled, and
/// (L.x, L.y, h) taken back to the world. Infinite x or y read the nearest edge.
float surface_z(std::span<const float> heights, const HFieldGrid& grid, const tarvensim_hl::model::Pose& pose, float x,
                float y);

}  // namespace tarvensim_python::elements::geom
