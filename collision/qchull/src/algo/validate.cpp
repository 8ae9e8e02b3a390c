// Validation of a grown hull: a degenerate input becomes a small box, and a hull cut
// short by the face limit can be rebuilt from its face planes pushed outwards.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "algo/data_tolerance.hpp"
#include "qchull/algo/quick_hull.hpp"
#include "qchull/algo/point_bounds.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull {
namespace {

/// The box hull that stands in for a flat, linear or too small point set.
std::vector<Eigen::Vector3d> fallback_box_corners(std::span<const Eigen::Vector3d> points) {
  // The box needs thickness on all three axes, since a hull is grown from its corners and a flat
  // box would be degenerate again.
  auto [lower, upper] = point_bounds(points);
  for (int axis = 0; axis < 3; ++axis) {
    // No point (or only NaN) on this axis: the box is the origin there.
    if (lower[axis] > upper[axis]) lower[axis] = upper[axis] = 0.0;
  }
  const Eigen::Vector3d extent = upper - lower;

  std::optional<double> smallest_significant;
  for (int axis = 0; axis < 3; ++axis) {
    // An axis with an extent of 1e-6 or less, or an infinite one, does not help to set the scale.
    if (std::isfinite(extent[axis]) && extent[axis] > 1e-6) {
      smallest_significant = smallest_significant ? std::min(*smallest_significant, extent[axis]) : extent[axis];
    }
  }

  // The data tolerance of the growth, from the box, times 100.
  double m = 0.0;
  double s = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    const double magnitude = tarven_utils::fmax(std::abs(lower[axis]), std::abs(upper[axis]));
    m = axis == 0 ? magnitude : tarven_utils::fmax(m, magnitude);
    s += magnitude;
  }
  const double t = data_tolerances::data_tolerance(m, s);
  const double t100 = 100.0 * t;

  if (smallest_significant) {
    // Extents (4, 2, 0) near the origin give thickness max(0.1·2, 0.01) = 0.2, so z is widened to
    // ±0.1 about its middle while x and y stay. The last term takes over at large coordinates,
    // where rounding would swallow a thin box.
    const double thickness = tarven_utils::fmax(tarven_utils::fmax(0.1 * *smallest_significant, 0.01), 2.0 * t100);
    for (int axis = 0; axis < 3; ++axis) {
      if (extent[axis] < thickness) {
        const double middle = (lower[axis] + upper[axis]) * 0.5;
        lower[axis] = middle - thickness * 0.5;
        upper[axis] = middle + thickness * 0.5;
      }
    }
  } else {
    // No axis has a usable extent, so the box becomes a cube of side at least 0.02 around the
    // middle.
    const double half = std::isfinite(t100) ? tarven_utils::fmax(t100, 0.01) : 0.01;
    const Eigen::Vector3d center = (lower + upper) * 0.5;
    lower = center - Eigen::Vector3d::Constant(half);
    upper = center + Eigen::Vector3d::Constant(half);
  }

  std::vector<Eigen::Vector3d> corners;
  corners.reserve(8);
  // The bits of k pick the side per axis: k = 5 takes upper x, lower y and upper z.
  for (int k = 0; k < 8; ++k) {
    corners.emplace_back((k & 1) ? upper.x() : lower.x(), (k & 2) ? upper.y() : lower.y(),
                         (k & 4) ? upper.z() : lower.z());
  }
  return corners;
}

/// New points at the corners of the face planes pushed out to the farthest input point.
std::vector<Eigen::Vector3d> shifted_plane_corners(ConvexFinalFaces& mesh, std::span<const Eigen::Vector3d> points) {
  struct VertexRecord {
    std::array<FaceKey, 3> faces;
  };
  std::vector<VertexRecord> records;
  std::vector<bool> seen(points.size(), false);
  for (const auto entry : mesh.faces) {
    const HalfEdgeKey start = entry.value.edge;
    HalfEdgeKey current = start;
    do {
      const std::size_t origin = mesh.edge(current).origin;
      if (!seen[origin]) {
        seen[origin] = true;
        // Three faces that adjoin around the vertex: the owner of the outgoing edge, the face
        // across it, and the face across the incoming edge. Where more faces meet, the others are
        // not used for this corner.
        records.push_back({{mesh.owner_of(current), mesh.owner_of(mesh.twin_of(current)),
                            mesh.owner_of(mesh.twin_of(mesh.prev_of(current)))}});
      }
      current = mesh.next_of(current);
    } while (current != start);
  }
  // Each face records how far the farthest point lies outside its plane, so that no point is
  // beyond the pushed-out plane. This costs points times faces.
  for (const Eigen::Vector3d& p : points) {
    for (auto entry : mesh.faces) {
      Face& face = entry.value;
      const double d = (p - face.center).dot(face.normal);
      if (d >= 0.0 && d > face.max_outside_distance) face.max_outside_distance = d;
    }
  }
  std::vector<Eigen::Vector3d> corners;
  corners.reserve(records.size());
  for (const VertexRecord& record : records) {
    const Face& f1 = mesh.face(record.faces[0]);
    const Face& f2 = mesh.face(record.faces[1]);
    const Face& f3 = mesh.face(record.faces[2]);
    const Eigen::Vector3d n2n3 = f2.normal.cross(f3.normal);
    const double determinant = f1.normal.dot(n2n3);
    // Nearly parallel planes have no stable common point, so such a vertex yields no corner and
    // the result can be shorter than the records.
    if (std::abs(determinant) < 1e-6) continue;
    // Cramer's rule for nᵢ·x = nᵢ·cᵢ + dᵢ.
    const double b1 = f1.normal.dot(f1.center) + f1.max_outside_distance;
    const double b2 = f2.normal.dot(f2.center) + f2.max_outside_distance;
    const double b3 = f3.normal.dot(f3.center) + f3.max_outside_distance;
    // With the three axis directions as normals and b = (1, 2, 3), the determinant is 1 and the
    // corner is (1, 2, 3).
    corners.push_back((b1 * n2n3 + b2 * f3.normal.cross(f1.normal) + b3 * f1.normal.cross(f2.normal)) / determinant);
  }
  return corners;
}

}  // namespace

// Maps each outcome of the growth to one outcome of validation. A second growth, from box or
// shifted corners, counts only if it is Complete; it is not repaired again, so there is at most
// one rebuild.
RebuildResult validate_and_rebuild_if_needed(FaceBuildResult result, std::span<const Eigen::Vector3d> points,
                                             const QuickHullOptions& options) {
  if (auto* complete = std::get_if<Complete>(&result)) return Passed{std::move(complete->mesh)};
  if (auto* degenerate = std::get_if<Degenerate>(&result)) {
    std::vector<Eigen::Vector3d> corners = fallback_box_corners(points);
    FaceBuildResult box = build_convex_face(corners, options);
    if (auto* built = std::get_if<Complete>(&box)) {
      // The corners travel with the mesh because its vertex indices refer to them and not to the
      // input. The state keeps the reason for the fallback although the box itself was completed.
      return Rebuilt{std::move(corners), std::move(built->mesh), degenerate->state};
    }
    return Failed{};
  }
  auto* limited = std::get_if<LimitHit>(&result);
  // Failed has to be filtered out by the caller, as build_convex_hull does.
  if (limited == nullptr) tarven_utils::fault("validation needs a grown or degenerate hull");
  // Without validation the mesh is handed on as it stood when growth stopped, so input points may
  // lie outside it.
  if (!options.validate) return Unvalidated{std::move(limited->mesh), limited->state};
  std::vector<Eigen::Vector3d> corners = shifted_plane_corners(limited->mesh, points);
  // The corners are independent values, so the old mesh can be dropped before the second growth
  // builds its own.
  limited->mesh = ConvexFinalFaces{};
  FaceBuildResult rebuilt = build_convex_face(corners, options);
  if (auto* built = std::get_if<Complete>(&rebuilt)) {
    return Rebuilt{std::move(corners), std::move(built->mesh), ConvexHullConstructState::FaceCountLimitHit};
  }
  return Failed{};
}

}  // namespace qchull::algo::quick_hull
