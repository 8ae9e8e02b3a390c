#pragma once

// Single-precision convex hulls for mesh cooking, built in double precision by the
// quickhull library and narrowed at the end.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "phys_geom/convex_hull/construct_state.hpp"
#include "qchull/algo/options.hpp"

namespace phys_geom::convex_hull {

using qchull::algo::quick_hull::QuickHullOptions;

struct ConvexHullFace {
  /// Mean of the face's narrowed vertices, summed and divided in single precision.
  Eigen::Vector3f center = Eigen::Vector3f::Zero();
  /// Unit outward normal; the face plane is normal · x = offset.
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  float offset = 0.0f;
};

/// A triangle mesh, three vertex numbers per triangle, counter-clockwise seen from outside.
struct ConvexMesh {
  std::vector<Eigen::Vector3f> vertices;
  std::vector<std::uint32_t> indices;
};

/// Face k's vertices are `indices[face_starts[k] .. face_starts[k+1])`,
/// counter-clockwise seen from outside.
struct ConvexHull {
  std::vector<Eigen::Vector3f> vertices;
  std::vector<ConvexHullFace> faces;
  std::vector<std::uint32_t> face_starts;
  std::vector<std::uint32_t> indices;
  /// The centre subtracted from the points before the build, when asked for.
  std::optional<Eigen::Vector3f> shift;
  Eigen::Vector3f center_of_mass = Eigen::Vector3f::Zero();
  float volume = 0.0f;
  /// Twice the surface area.
  float double_area = 0.0f;
  ConvexHullConstructState state = ConvexHullConstructState::Success;

  /// Fan triangles (i0, i1, i2), (i0, i2, i3), … of every face, faces in order.
  ConvexMesh to_convex_mesh() const;
};

/// Drops points that fall in the same cell of size 1e-7 × the bounding-box diagonal
/// as an earlier point; the kept points are unchanged and in input order.
std::vector<Eigen::Vector3d> dedup_close_points(std::vector<Eigen::Vector3d> points);

/// With `shift_to_center`, the points less the centre of their bounding box (narrowed
/// to single precision) and that centre; otherwise a copy and no shift.
std::pair<std::vector<Eigen::Vector3d>, std::optional<Eigen::Vector3f>> shift_points_f64(
    std::span<const Eigen::Vector3d> points, const QuickHullOptions& options);

/// The hull of `points` narrowed to single precision; empty when construction fails.
std::optional<ConvexHull> new_impl(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options);

using ConvexMeshResult = std::expected<std::pair<ConvexMesh, ConvexHullConstructState>, ConvexHullConstructError>;

/// The hull of single-precision points as a triangle mesh, with its construction
/// state. Near-duplicates are dropped first; with `shift_to_center` the mesh is
/// expressed relative to the centre of the points' bounding box.
ConvexMeshResult build_convex_mesh(std::span<const Eigen::Vector3f> points, bool shift_to_center);

/// The same for the points multiplied component-wise by `scale` (in single precision).
ConvexMeshResult build_convex_mesh(std::span<const Eigen::Vector3f> points, const Eigen::Vector3f& scale,
                                   bool shift_to_center);

}  // namespace phys_geom::convex_hull
