#include "hull.hpp"

#include <algorithm>
#include <limits>

#include "qchull/algo/quick_hull.hpp"

namespace coacd {

namespace qh = qchull::algo::quick_hull;

std::optional<Hull> convex_hull(std::span<const Eigen::Vector3d> points) {
  if (points.size() < 4) return std::nullopt;
  constexpr double kTolerance = 2.220446049250313e-13;
  const qh::QuickHullOptions options{.tolerance = kTolerance,
                                     .plane_tolerance = kTolerance,
                                     .outside_tolerance = kTolerance,
                                     .max_faces = 1u << 20,
                                     .auto_tolerance = true,
                                     .validate = true,
                                     .shift_to_center = false};
  std::optional<qh::ConvexHull> built = qh::build_convex_hull(points, options);
  // Any state but Success is a stand-in box for flat or too few points.
  if (!built || built->state != qh::ConvexHullConstructState::Success || !(built->volume > 0.0)) {
    return std::nullopt;
  }
  // Face polygons, counter-clockwise from outside.
  std::vector<std::vector<int>> faces;
  const std::size_t face_count = built->face_starts.size();
  for (std::size_t f = 0; f < face_count; ++f) {
    const std::size_t end = f + 1 < face_count ? built->face_starts[f + 1] : built->indices.size();
    faces.emplace_back(built->indices.begin() + built->face_starts[f], built->indices.begin() + end);
  }
  // A vertex in the middle of a hull edge (collinear with its neighbours in every face that
  // holds it) is no corner: fanning over it would give flat triangles.
  const std::vector<Eigen::Vector3d>& v = built->vertices;
  std::vector<std::uint8_t> corner(v.size(), 0);
  for (const std::vector<int>& face : faces) {
    for (std::size_t k = 0; k < face.size(); ++k) {
      const Eigen::Vector3d& a = v[face[(k + face.size() - 1) % face.size()]];
      const Eigen::Vector3d& b = v[face[k]];
      const Eigen::Vector3d& c = v[face[(k + 1) % face.size()]];
      if ((b - a).cross(c - b).norm() > 1e-9 * (b - a).norm() * (c - b).norm()) corner[face[k]] = 1;
    }
  }
  Hull hull;
  std::vector<int> number(v.size(), -1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (corner[i] == 0) continue;
    number[i] = static_cast<int>(hull.mesh.vertices.size());
    hull.mesh.vertices.push_back(v[i]);
  }
  hull.normals = built->normals;
  hull.offsets = built->offsets;
  hull.volume = built->volume;
  // Faces are convex polygons: a fan over their corners keeps the winding.
  for (const std::vector<int>& face : faces) {
    std::vector<int> corners;
    for (int i : face) {
      if (number[i] >= 0) corners.push_back(number[i]);
    }
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
      hull.mesh.triangles.push_back({corners[0], corners[k], corners[k + 1]});
    }
  }
  return hull;
}

double depth_inside(const Hull& hull, const Eigen::Vector3d& point) {
  double depth = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < hull.normals.size(); ++k) {
    depth = std::min(depth, hull.offsets[k] - hull.normals[k].dot(point));
  }
  return std::max(depth, 0.0);
}

}  // namespace coacd
