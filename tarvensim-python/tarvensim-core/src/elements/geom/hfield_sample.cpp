#include "elements/geom/hfield_sample.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/hfield/grid.hpp"

namespace tarvensim_python::elements::geom {

namespace {

/// u clamped to [0, top]; NaN stays NaN.
float clamped(float u, float top) {
  if (u < 0.0f) return 0.0f;
  if (u > top) return top;
  return u;
}

/// ⌊u⌋ as an index; NaN gives 0.
std::uint64_t cell_of(float u) { return std::isnan(u) ? 0 : static_cast<std::uint64_t>(std::floor(u)); }

}  // namespace

HFieldGrid grid_of(const tarvensim_core::model::hfield::HField& field) {
  if (field.nrow == 0 || field.ncol == 0 || field.heights.size() / field.ncol < field.nrow) {
    tarven_utils::fault(fmt::format("height field of {} x {} has {} heights", field.nrow, field.ncol,
                                    field.heights.size()));
  }
  HFieldGrid grid;
  grid.rows = field.nrow;
  grid.cols = field.ncol;
  const tarvensim_core::model::hfield::HFieldGrid placed = tarvensim_core::model::hfield::sample_grid(field);
  grid.dx = placed.spacing_x;
  grid.dy = placed.spacing_y;
  grid.offset_x = placed.half_x;
  grid.offset_y = placed.half_y;
  return grid;
}

float sample_hfield_local_z(std::span<const float> heights, const HFieldGrid& grid, float x, float y) {
  // A single column or row has no spacing: its coordinate is 0 (NaN kept).
  const float u_raw = grid.cols > 1 ? (x + grid.offset_x) / grid.dx : (std::isnan(x) ? x : 0.0f);
  const float v_raw = grid.rows > 1 ? (y + grid.offset_y) / grid.dy : (std::isnan(y) ? y : 0.0f);
  const float u = clamped(u_raw, static_cast<float>(grid.cols - 1));
  const float v = clamped(v_raw, static_cast<float>(grid.rows - 1));
  const std::uint64_t i = std::min(cell_of(u), grid.cols - 1);
  const std::uint64_t j = std::min(cell_of(v), grid.rows - 1);
  const std::uint64_t i1 = std::min(i + 1, grid.cols - 1);
  const std::uint64_t j1 = std::min(j + 1, grid.rows - 1);
  const auto at = [&](std::uint64_t row, std::uint64_t col) {
    const std::uint64_t k = row * grid.cols + col;
    if (k >= heights.size()) {
      tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", heights.size(), k));
    }
    return heights[k];
  };
  const float h00 = at(j, i);
  const float h10 = at(j, i1);
  const float h01 = at(j1, i);
  const float h11 = at(j1, i1);
  const float fx = u - static_cast<float>(i);
  const float fy = v - static_cast<float>(j);
  return (((1.0f - fy) * ((1.0f - fx) * h00) + (1.0f - fy) * (fx * h10)) + fy * ((1.0f - fx) * h01)) + fy * (fx * h11);
}

float surface_z(std::span<const float> heights, const HFieldGrid& grid, const tarvensim_hl::model::Pose& pose, float x,
                float y) {
  const Eigen::Matrix3f r = pose.rotation.toRotationMatrix();
  const Eigen::Vector3f d = Eigen::Vector3f(x, y, 0.0f) - pose.position;
  // L = Rᵀ d and z = t.z + (R (L.x, L.y, h)).z, with the products of exactly zero
  // matrix entries left out: a point at infinity along an axis of a level field then
  // reads the edge instead of 0·∞ = NaN.
  const auto dot = [](const Eigen::Vector3f& a, const Eigen::Vector3f& b) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (a[i] != 0.0f) sum += a[i] * b[i];
    }
    return sum;
  };
  const float lx = dot(r.col(0), d);
  const float ly = dot(r.col(1), d);
  const float h = sample_hfield_local_z(heights, grid, lx, ly);
  return pose.position.z() + dot(r.row(2).transpose(), Eigen::Vector3f(lx, ly, h));
}

}  // namespace tarvensim_python::elements::geom
