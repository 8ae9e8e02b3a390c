/*
 * Stores a grid of height samples centred on the origin in x and z, and answers geometry queries
 * per cell and for the whole field. Construction validates the input and caches the height range
 * and the half extents, which the later queries reuse. Samples are row-major, so sample (column,
 * row) sits at row · column_count_ + column, and R × C samples enclose (R − 1) × (C − 1) cells.
 * The ray walk clips to the bounding box, culls cells by their height range and asks for triangles
 * only where a cell survives.
 */
#include "phys_collision/height_field/shape.hpp"

#include <limits>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"

namespace phys_collision::height_field::shape {

using Eigen::Vector3f;
using tarven_utils::fmax;
using tarven_utils::fmin;

std::string_view debug(HeightFieldConstructError error) {
  switch (error) {
    case HeightFieldConstructError::InvalidResolution: return "InvalidResolution";
    case HeightFieldConstructError::InvalidHeightsLength: return "InvalidHeightsLength";
    case HeightFieldConstructError::InvalidCellSize: return "InvalidCellSize";
  }
  // Reached only when error holds none of the three values listed above.
  return "Unknown";
}

std::expected<HeightField, HeightFieldConstructError> HeightField::new_basic(std::size_t row_count,
                                                                             std::size_t column_count,
                                                                             std::span<const float> heights,
                                                                             float cell_size_x, float cell_size_z) {
  // The temporary vector selects the rvalue overload, which does all the validation.
  return new_basic(row_count, column_count, std::vector<float>(heights.begin(), heights.end()), cell_size_x,
                   cell_size_z);
}

std::expected<HeightField, HeightFieldConstructError> HeightField::new_basic(std::size_t row_count,
                                                                             std::size_t column_count,
                                                                             std::vector<float>&& heights,
                                                                             float cell_size_x, float cell_size_z) {
  // The first failed check decides the error: a 1 × 1 grid with cell size 0 reports
  // InvalidCellSize.
  if (cell_size_x <= 0.0f || cell_size_z <= 0.0f) return std::unexpected(HeightFieldConstructError::InvalidCellSize);
  if (row_count < 2 || column_count < 2) return std::unexpected(HeightFieldConstructError::InvalidResolution);
  std::size_t point_count = 0;
  // The overflow test keeps a wrapped product from matching a short heights vector by accident.
  if (__builtin_mul_overflow(row_count, column_count, &point_count) || heights.size() != point_count) {
    return std::unexpected(HeightFieldConstructError::InvalidHeightsLength);
  }

  HeightField field;
  field.min_height_ = std::numeric_limits<float>::max();
  field.max_height_ = -std::numeric_limits<float>::max();
  for (float h : heights) {
    field.min_height_ = fmin(field.min_height_, h);
    field.max_height_ = fmax(field.max_height_, h);
  }
  // Must follow the range loop, because the move empties heights.
  field.heights_ = std::move(heights);
  field.column_count_ = column_count;
  field.row_count_ = row_count;
  field.cell_size_x_ = cell_size_x;
  field.cell_size_z_ = cell_size_z;
  // Half the grid's extent: 5 columns of cell size 2 give 2 · 4 · 0.5 = 4, so x runs from −4 to 4.
  // The y offset is zero, so heights keep their values.
  field.offset_ = Vector3f(cell_size_x * static_cast<float>(column_count - 1) * 0.5f, 0.0f,
                           cell_size_z * static_cast<float>(row_count - 1) * 0.5f);
  return field;
}

// Needs column ≤ column_count_ − 2 and row ≤ row_count_ − 2. The bounds check sees only the flat
// index, so a larger column would read from the next row.
std::pair<float, float> HeightField::cell_bound(std::size_t column, std::size_t row) const {
  const auto height = [&](std::size_t c, std::size_t r) { return tarven_utils::at_checked(heights_, r * column_count_ + c); };
  const float h00 = height(column, row);
  const float h10 = height(column + 1, row);
  const float h01 = height(column, row + 1);
  const float h11 = height(column + 1, row + 1);
  return {fmin(fmin(fmin(h00, h10), h01), h11), fmax(fmax(fmax(h00, h10), h01), h11)};
}

// Reads heights_ unchecked; get_triangles tests the cell range before calling it.
Vector3f HeightField::point(std::size_t column, std::size_t row) const {
  return {cell_size_x_ * static_cast<float>(column) - offset_.x(), heights_[row * column_count_ + column] - offset_.y(),
          cell_size_z_ * static_cast<float>(row) - offset_.z()};
}

// Splits the cell along the diagonal p10–p01. Both triangles wind so that (b − a) × (c − a) points
// towards −y, so a caller that needs a facing normal has to orient it, as the raycast does.
std::optional<std::array<shapes::triangle::Triangle, 2>> HeightField::get_triangles(std::size_t column,
                                                                                    std::size_t row) const {
  if (column + 1 >= column_count_ || row + 1 >= row_count_) return std::nullopt;
  const Vector3f p00 = point(column, row);
  const Vector3f p10 = point(column + 1, row);
  const Vector3f p01 = point(column, row + 1);
  const Vector3f p11 = point(column + 1, row + 1);
  return std::array<shapes::triangle::Triangle, 2>{shapes::triangle::Triangle{p00, p10, p01},
                                                   shapes::triangle::Triangle{p01, p10, p11}};
}

// No margin is added, so a field of equal heights gives a box of zero thickness in y.
phys_geom::aabb3::Aabb3 HeightField::compute_aabb() const {
  return {Vector3f(-offset_.x(), min_height_, -offset_.z()), Vector3f(offset_.x(), max_height_, offset_.z())};
}

std::pair<float, float> HeightField::max_radius_and_max_angular_expansion() const {
  const float w = cell_size_x_ * static_cast<float>(column_count_ - 1);
  const float m = max_height_;
  const float r = fmax(w * 1.4142135f * 0.5f, m);
  return {r, r - fmin(w, m)};
}

std::optional<shapes::PointContainment> HeightField::contains_point_with_threshold(const Vector3f&, float) const {
  return std::nullopt;
}

std::optional<float> HeightField::signed_distance_to_point(const Vector3f&) const { return std::nullopt; }

}  // namespace phys_collision::height_field::shape
