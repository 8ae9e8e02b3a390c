#pragma once

// Terrain: a regular grid of heights, each cell split into two triangles.
//
// The grid lies in the local x–z plane, columns along +x, rows along +z, centred on
// the origin in x and z; heights are local y values, used unchanged. Grid point
// (c, r) is
//   p(c, r) = (dx·c − hx, heights[r·columns + c], dz·r − hz),
//   hx = dx·(columns − 1)·0.5,  hz = dz·(rows − 1)·0.5.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/point_containment.hpp"
#include "phys_collision/shapes/triangle.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::height_field::shape {

enum class HeightFieldConstructError : std::uint8_t {
  InvalidResolution = 0,     // fewer than 2 rows or columns
  InvalidHeightsLength = 1,  // heights count is not rows × columns
  InvalidCellSize = 2,       // a cell size ≤ 0
};

/// The variant name.
std::string_view debug(HeightFieldConstructError error);

class HeightField {
public:
  static constexpr std::uint64_t SET_KEY = shapes::container::HEIGHT_FIELD_SET_KEY;

  /// Validates in the order cell sizes, resolution, heights count; heights are
  /// row-major with `column_count` per row.
  static std::expected<HeightField, HeightFieldConstructError> new_basic(std::size_t row_count,
                                                                         std::size_t column_count,
                                                                         std::span<const float> heights,
                                                                         float cell_size_x, float cell_size_z);
  /// As above, keeping `heights` itself (a large field is not copied).
  static std::expected<HeightField, HeightFieldConstructError> new_basic(std::size_t row_count,
                                                                         std::size_t column_count,
                                                                         std::vector<float>&& heights,
                                                                         float cell_size_x, float cell_size_z);

  const std::vector<float>& heights() const { return heights_; }
  /// The minimum and maximum of the four corner heights of cell (column, row), NaN
  /// ignored; computed when asked, so that a field holds its heights only.
  std::pair<float, float> cell_bound(std::size_t column, std::size_t row) const;
  std::size_t column_count() const { return column_count_; }
  std::size_t row_count() const { return row_count_; }
  float cell_size_x() const { return cell_size_x_; }
  float cell_size_z() const { return cell_size_z_; }
  float max_height() const { return max_height_; }
  float min_height() const { return min_height_; }
  /// (hx, 0, hz): subtracted from grid coordinates to centre the grid.
  const Eigen::Vector3f& offset() const { return offset_; }

  /// Grid point (column, row) in the field's frame.
  Eigen::Vector3f point(std::size_t column, std::size_t row) const;

  /// The two triangles of cell (column, row), split along p(c + 1, r)–p(c, r + 1):
  ///   (p(c, r), p(c + 1, r), p(c, r + 1)) and (p(c, r + 1), p(c + 1, r), p(c + 1, r + 1)).
  /// On a flat field (b − a) × (c − a) points along −y. Absent outside the grid.
  std::optional<std::array<shapes::triangle::Triangle, 2>> get_triangles(std::size_t column, std::size_t row) const;

  /// (−hx, minimum height, −hz) to (hx, maximum height, hz).
  phys_geom::aabb3::Aabb3 compute_aabb() const;

  /// Walks the cells along the ray and returns the nearest triangle hit. With
  /// `discard_inside` set, hits at distance ≤ 1e-6 (reported as 0) are ignored.
  std::optional<raycast::RayHit> raycast(const raycast::Ray& ray, bool discard_inside, float max_distance) const;

  /// r = max(w·√2/2, m), expansion r − min(w, m), with w = dx·(columns − 1) and m the
  /// maximum height (NaN operands ignored).
  std::pair<float, float> max_radius_and_max_angular_expansion() const;

  /// A height field has no volume: 0.
  float compute_volume() const { return 0.0f; }
  /// Not supported for height fields: always absent.
  std::optional<shapes::PointContainment> contains_point_with_threshold(const Eigen::Vector3f& point,
                                                                       float threshold) const;
  /// Not supported for height fields: always absent.
  std::optional<float> signed_distance_to_point(const Eigen::Vector3f& point) const;

private:
  HeightField() = default;

  std::vector<float> heights_;
  std::size_t column_count_ = 0;
  std::size_t row_count_ = 0;
  float cell_size_x_ = 0.0f;
  float cell_size_z_ = 0.0f;
  float max_height_ = 0.0f;
  float min_height_ = 0.0f;
  Eigen::Vector3f offset_ = Eigen::Vector3f::Zero();
};

}  // namespace phys_collision::height_field::shape
