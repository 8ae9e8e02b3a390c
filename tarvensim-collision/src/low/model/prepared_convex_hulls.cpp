#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "tarven_log/log.hpp"

namespace tarvensim_collision::low::model {

namespace {

constexpr float kNormalTolerance = 1e-5f;
constexpr float kPlaneTolerance = 1e-5f;

struct Plane {
  Eigen::Vector3f normal;
  float offset;
  std::vector<std::uint32_t> corners;
};

double cross_2d(const Eigen::Vector2d& o, const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

/// The corners on the convex outline of a plane's corners, counter-clockwise about
/// its normal (monotone chain in plane coordinates; collinear corners dropped).
std::vector<std::uint32_t> outline(const Plane& plane, std::span<const Eigen::Vector3f> vertices) {
  const Eigen::Vector3d n = plane.normal.cast<double>();
  const Eigen::Vector3d u = n.unitOrthogonal();
  const Eigen::Vector3d v = n.cross(u);
  std::vector<std::uint32_t> corners = plane.corners;
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  auto at = [&](std::uint32_t i) {
    const Eigen::Vector3d p = vertices[i].cast<double>();
    return Eigen::Vector2d(p.dot(u), p.dot(v));
  };
  std::sort(corners.begin(), corners.end(), [&](std::uint32_t a, std::uint32_t b) {
    const auto pa = at(a);
    const auto pb = at(b);
    return pa.x() < pb.x() || (pa.x() == pb.x() && pa.y() < pb.y());
  });
  if (corners.size() < 3) return corners;
  std::vector<std::uint32_t> hull(2 * corners.size());
  std::size_t k = 0;
  for (const std::uint32_t c : corners) {
    while (k >= 2 && cross_2d(at(hull[k - 2]), at(hull[k - 1]), at(c)) <= 0) --k;
    hull[k++] = c;
  }
  const std::size_t lower = k + 1;
  for (auto it = corners.rbegin() + 1; it != corners.rend(); ++it) {
    while (k >= lower && cross_2d(at(hull[k - 2]), at(hull[k - 1]), at(*it)) <= 0) --k;
    hull[k++] = *it;
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

HullPolygons merge_coplanar_triangles(std::span<const Eigen::Vector3f> vertices,
                                      std::span<const std::array<std::uint32_t, 3>> triangles) {
  Eigen::Vector3f low = Eigen::Vector3f::Constant(std::numeric_limits<float>::infinity());
  Eigen::Vector3f high = -low;
  for (const auto& p : vertices) {
    low = low.cwiseMin(p);
    high = high.cwiseMax(p);
  }
  const float distance_tolerance = kPlaneTolerance * (vertices.empty() ? 0.0f : (high - low).norm());

  std::vector<Plane> planes;
  for (const auto& t : triangles) {
    const Eigen::Vector3f& a = vertices[t[0]];
    const Eigen::Vector3f cross = (vertices[t[1]] - a).cross(vertices[t[2]] - a);
    const float length = cross.norm();
    if (!(length > 0.0f)) continue;
    const Eigen::Vector3f normal = cross / length;
    auto same = [&](const Plane& p) {
      if (p.normal.dot(normal) < 1.0f - kNormalTolerance) return false;
      for (const std::uint32_t c : t) {
        if (std::abs(p.normal.dot(vertices[c]) - p.offset) > distance_tolerance) return false;
      }
      return true;
    };
    auto found = std::find_if(planes.begin(), planes.end(), same);
    if (found == planes.end()) {
      planes.push_back({normal, normal.dot(a), {}});
      found = planes.end() - 1;
    }
    found->corners.insert(found->corners.end(), t.begin(), t.end());
  }

  HullPolygons out;
  out.vertices.assign(vertices.begin(), vertices.end());
  for (const Plane& plane : planes) {
    const auto face = outline(plane, vertices);
    if (face.size() < 3) continue;
    out.face_starts.push_back(static_cast<std::uint32_t>(out.indices.size()));
    out.indices.insert(out.indices.end(), face.begin(), face.end());
  }
  return out;
}

std::expected<void, std::string> add_prepared_convex_hulls(
    ComplexLowCollisionShapes& shapes, std::span<const tarvensim_mesh_cooking::convex::ConvexHullData> hulls) {
  using phys_collision::shapes::convex_hull::ConvexHull;
  using phys_collision::shapes::convex_hull::ConvexHullConstructState;
  for (const auto& hull : hulls) {
    const HullPolygons polygons = merge_coplanar_triangles(hull.vertices(), hull.triangles());
    auto built = phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
        polygons.vertices, polygons.face_starts, polygons.indices);
    if (!built) {
      return std::unexpected(fmt::format("failed to create backend convex hull: {}",
                                         "hull faces do not form a closed convex polyhedron"));
    }
    if (built->second != ConvexHullConstructState::Success) {
      TARVEN_LOG_WARN("tarvensim_collision::low::model",
                      "backend convex hull construction returned non-success state: {}",
                      phys_collision::shapes::convex_hull::debug(built->second));
    }
    shapes.convex_hull_ids.push_back(shapes.shape_sets.set_mut<ConvexHull>().insert(std::move(built->first)));
  }
  return {};
}

}  // namespace tarvensim_collision::low::model
