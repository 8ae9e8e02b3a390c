/*
 * Turns a point cloud into a convex hull or triangle mesh. The public mesh builders widen the
 * points to double, after which the cloud is deduplicated, optionally centred, built at unit size
 * and fanned into triangles. `new_impl` is the one place that calls the quickhull library and
 * narrows its result; it can also be called directly, without those preparations.
 */
#include "phys_geom/convex_hull/convex_hull.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "phys_geom/convex_hull/fan_triangulation.hpp"
#include "qchull/algo/point_bounds.hpp"
#include "qchull/algo/quick_hull.hpp"
#include "qchull/algo/unit_scale.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_geom::convex_hull {
namespace {

// Number of the grid cell a point rounds into; two points with equal keys count as duplicates.
struct CellKey {
  std::int64_t x, y, z;
  friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::int64_t part : {key.x, key.y, key.z}) {
      // The parts are mixed in one after another, so swapping coordinates changes the hash. The
      // right shift carries high bits down, which multiplication alone cannot do. A collision
      // costs only time, since equality decides.
      h ^= static_cast<std::uint64_t>(part);
      h *= 0x100000001b3ull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

/// Nearest integer, halves away from zero; saturates, NaN gives 0.
std::int64_t cell(double value) { return tarven_utils::saturating_cast<std::int64_t>(std::round(value)); }

// The settings shared by both mesh builders; callers choose only the centring.
QuickHullOptions front_door_options(bool shift_to_center) {
  constexpr double kTolerance = 2.220446049250313e-13;
  return {.tolerance = kTolerance,
          .plane_tolerance = kTolerance,
          .outside_tolerance = kTolerance,
          .max_faces = 8191,
          .auto_tolerance = true,
          .validate = false,
          .shift_to_center = shift_to_center};
}

/// The hull of `points` built at unit size (see `unit_scale`) and scaled back, which
/// is exact. When that gives no hull, or only the stand-in box of a degenerate point
/// set, the hull is built at the points' own size, so that failures and stand-in
/// boxes are those of the points as given.
std::optional<ConvexHull> hull_at_unit_size(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options) {
  const double scale = qchull::algo::quick_hull::unit_scale(points);
  std::vector<Eigen::Vector3d> scaled(points.begin(), points.end());
  for (Eigen::Vector3d& p : scaled) p *= scale;
  // Shape decisions are made on the scaled copy; `points` stays untouched for the second attempt
  // below.
  std::optional<ConvexHull> hull = new_impl(scaled, options);
  const bool stand_in = hull && (hull->state == ConvexHullConstructState::PointCountLessThanFour ||
                                 hull->state == ConvexHullConstructState::VolumeTooSmall);
  if (!hull || stand_in) return new_impl(points, options);
  // Indices and state do not depend on size, and the caller reads nothing else besides the
  // vertices, so these are the only lengths scaled back.
  for (Eigen::Vector3f& v : hull->vertices) v *= static_cast<float>(1.0 / scale);
  return hull;
}

ConvexMeshResult build_from_wide(std::vector<Eigen::Vector3d> points, bool shift_to_center) {
  const QuickHullOptions options = front_door_options(shift_to_center);
  // Duplicates are found at the points' original positions, then the survivors are centred, so the
  // unit scale is measured on the points that are actually built.
  auto [shifted, shift] = shift_points_f64(dedup_close_points(std::move(points)), options);
  std::optional<ConvexHull> hull = hull_at_unit_size(shifted, options);
  if (!hull) return std::unexpected(ConvexHullConstructError::Degenerate);
  hull->shift = shift;
  return std::pair{hull->to_convex_mesh(), hull->state};
}

}  // namespace

ConvexMesh ConvexHull::to_convex_mesh() const {
  // The triangulation only views this hull's lists, so it is drained within the same expression. A
  // face of n vertices gives n − 2 triangles, and the vertex numbering is unchanged.
  return {vertices, FanTriangulation(indices, face_starts).collect()};
}

std::vector<Eigen::Vector3d> dedup_close_points(std::vector<Eigen::Vector3d> points) {
  if (points.size() < 2) return points;
  const auto [lower, upper] = qchull::algo::quick_hull::point_bounds(points);
  const double squared_diagonal = (upper - lower).squaredNorm();
  // Coincident points have no extent to derive a cell size from; returning here also avoids
  // dividing by zero below.
  if (squared_diagonal == 0.0) return {points.front()};
  const double inverse_cell = 1.0 / (std::sqrt(squared_diagonal) * 1e-7);
  std::unordered_set<CellKey, CellKeyHash> seen;
  seen.reserve(points.size());
  std::vector<Eigen::Vector3d> kept;
  kept.reserve(points.size());
  for (const Eigen::Vector3d& p : points) {
    // Cells are centred on multiples of the cell size, counted from the origin. With a diagonal of
    // 1, x = 0.3 and 0.3 + 1e-9 both round to 3000000, while 0.3 + 1e-6 gives 3000010. Close
    // points on either side of a cell border are both kept.
    if (seen.insert({cell(p.x() * inverse_cell), cell(p.y() * inverse_cell), cell(p.z() * inverse_cell)}).second) {
      kept.push_back(p);
    }
  }
  return kept;
}

std::pair<std::vector<Eigen::Vector3d>, std::optional<Eigen::Vector3f>> shift_points_f64(
    std::span<const Eigen::Vector3d> points, const QuickHullOptions& options) {
  std::vector<Eigen::Vector3d> copy(points.begin(), points.end());
  if (!options.shift_to_center) return {std::move(copy), std::nullopt};
  const double big = std::numeric_limits<double>::max();
  Eigen::Vector3d lower = Eigen::Vector3d::Constant(big);
  Eigen::Vector3d upper = Eigen::Vector3d::Constant(-big);
  for (const Eigen::Vector3d& p : points) {
    lower = lower.cwiseMin(p);
    upper = upper.cwiseMax(p);
  }
  // Narrowed before use, so the centre subtracted is exactly the one returned. For no points the
  // two bounds cancel and the centre is zero.
  const Eigen::Vector3f center = ((lower + upper) * 0.5).cast<float>();
  const Eigen::Vector3d wide_center = center.cast<double>();
  for (Eigen::Vector3d& p : copy) p -= wide_center;
  return {std::move(copy), center};
}

std::optional<ConvexHull> new_impl(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options) {
  const auto built = qchull::algo::quick_hull::build_convex_hull(points, options);
  if (!built) return std::nullopt;
  ConvexHull hull;
  hull.vertices.reserve(built->vertices.size());
  for (const Eigen::Vector3d& v : built->vertices) hull.vertices.push_back(v.cast<float>());
  hull.faces.reserve(built->face_starts.size());
  for (std::size_t k = 0; k < built->face_starts.size(); ++k) {
    const std::size_t begin = built->face_starts[k];
    // The starts have no closing entry, so the last face runs to the end of the index list.
    const std::size_t end = k + 1 < built->face_starts.size() ? built->face_starts[k + 1] : built->indices.size();
    Eigen::Vector3f sum = Eigen::Vector3f::Zero();
    // Needs the vertices narrowed above, because the centre is averaged from those and not from
    // the double-precision ones.
    for (std::size_t i = begin; i < end; ++i) sum += hull.vertices[built->indices[i]];
    hull.faces.push_back({.center = sum / static_cast<float>(end - begin),
                          .normal = built->normals[k].cast<float>(),
                          .offset = static_cast<float>(built->offsets[k])});
  }
  hull.face_starts = built->face_starts;
  hull.indices = built->indices;
  hull.center_of_mass = built->center_of_mass.cast<float>();
  hull.volume = static_cast<float>(built->volume);
  hull.double_area = static_cast<float>(built->double_area);
  hull.state = built->state;
  return hull;
}

ConvexMeshResult build_convex_mesh(std::span<const Eigen::Vector3f> points, bool shift_to_center) {
  std::vector<Eigen::Vector3d> wide;
  wide.reserve(points.size());
  for (const Eigen::Vector3f& p : points) wide.push_back(p.cast<double>());
  return build_from_wide(std::move(wide), shift_to_center);
}

ConvexMeshResult build_convex_mesh(std::span<const Eigen::Vector3f> points, const Eigen::Vector3f& scale,
                                   bool shift_to_center) {
  std::vector<Eigen::Vector3d> wide;
  wide.reserve(points.size());
  // Scaling comes before the hull is built, so a negative factor mirrors the points without
  // turning the triangles inside out.
  for (const Eigen::Vector3f& p : points) wide.push_back(p.cwiseProduct(scale).cast<double>());
  return build_from_wide(std::move(wide), shift_to_center);
}

}  // namespace phys_geom::convex_hull
