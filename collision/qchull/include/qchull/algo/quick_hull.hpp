#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "qchull/algo/convex_final_faces.hpp"
#include "qchull/algo/options.hpp"

namespace qchull::algo::quick_hull {

/// Result of growing a hull.
struct Complete {
  ConvexFinalFaces mesh;
};
/// Growth stopped at the face limit; points may lie outside. State `FaceCountLimitHit`.
struct LimitHit {
  ConvexFinalFaces mesh;
  ConvexHullConstructState state;
};
/// No tetrahedron could be formed: `PointCountLessThanFour` or `VolumeTooSmall`.
struct Degenerate {
  ConvexHullConstructState state;
};
/// The mesh became inconsistent.
struct Failed {};
using FaceBuildResult = std::variant<Complete, LimitHit, Degenerate, Failed>;

/// Grows the hull of `points` one furthest point at a time, merging nearly coplanar
/// neighbours as it goes.
FaceBuildResult build_convex_face(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options);

/// Result of validation. `Rebuilt` refers to its own points, the others to the caller's.
struct Passed {
  ConvexFinalFaces mesh;
};
struct Rebuilt {
  std::vector<Eigen::Vector3d> points;
  ConvexFinalFaces mesh;
  ConvexHullConstructState state;
};
struct Unvalidated {
  ConvexFinalFaces mesh;
  ConvexHullConstructState state;
};
using RebuildResult = std::variant<Passed, Rebuilt, Unvalidated, Failed>;

/// Turns a degenerate result into a small box hull and, with `validate` on, rebuilds a
/// hull cut short by the face limit from its face planes pushed out to the farthest
/// input points. `result` must not be `Failed` (a fault otherwise).
RebuildResult validate_and_rebuild_if_needed(FaceBuildResult result, std::span<const Eigen::Vector3d> points,
                                             const QuickHullOptions& options);

/// A compact double-precision hull. Face k's vertices are
/// `indices[face_starts[k] .. face_starts[k+1])`, counter-clockwise seen from outside;
/// its plane is normal · x = offset.
struct ConvexHull {
  /// Points used by some face, in increasing order of their input index.
  std::vector<Eigen::Vector3d> vertices;
  std::vector<std::uint32_t> face_starts;
  std::vector<std::uint32_t> indices;
  std::vector<Eigen::Vector3d> normals;
  std::vector<double> offsets;
  Eigen::Vector3d center_of_mass = Eigen::Vector3d::Zero();
  double volume = 0.0;
  /// Twice the surface area.
  double double_area = 0.0;
  ConvexHullConstructState state = ConvexHullConstructState::Success;
};

/// Grows, validates and compacts the hull of `points`; empty when growth or a rebuild fails.
std::optional<ConvexHull> build_convex_hull(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options);

}  // namespace qchull::algo::quick_hull
