#include "phys_collision/shapes/convex_hull_polygons.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "convex_hull_tolerances.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using detail::cross3;
using detail::dot3;
using detail::length3;
using Eigen::Vector3f;

using tolerances::AREA_EPSILON;
using tolerances::MAX_POINTS;
using tolerances::VOLUME_EPSILON;

}  // namespace

std::optional<Vector3f> face_vector_area(std::span<const Vector3f> vertices, std::span<const std::uint32_t> face) {
  const Vector3f& p0 = vertices[face[0]];
  Vector3f n = Vector3f::Zero();
  float perimeter = 0.0f;
  for (std::size_t j = 0; j < face.size(); ++j) {
    const Vector3f& p = vertices[face[j]];
    perimeter += length3(vertices[face[(j + 1) % face.size()]] - p);
    if (j >= 1 && j + 1 < face.size()) n += cross3(p - p0, vertices[face[j + 1]] - p0);
  }
  if (!(length3(n) > AREA_EPSILON * perimeter * perimeter)) return std::nullopt;
  return n;
}

std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_polygons(
    std::span<const Vector3f> vertices, std::span<const std::uint32_t> face_starts,
    std::span<const std::uint32_t> indices) {
  if (vertices.size() < 4 || vertices.size() > MAX_POINTS || face_starts.size() < 4) return std::nullopt;
  if (face_starts.front() != 0) return std::nullopt;
  for (std::size_t k = 0; k < face_starts.size(); ++k) {
    const std::size_t end = k + 1 < face_starts.size() ? face_starts[k + 1] : indices.size();
    if (end > indices.size() || end < face_starts[k] + std::size_t{3}) return std::nullopt;
  }
  if (std::any_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= vertices.size(); })) {
    return std::nullopt;
  }

  Vector3f sum = Vector3f::Zero();
  for (const Vector3f& v : vertices) sum += v;
  const Vector3f centroid = sum / static_cast<float>(vertices.size());

  ConvexHull hull;
  append_bundled_points(hull, vertices);
  std::vector<FacePlane> planes;
  float area = 0.0f;
  float volume = 0.0f;
  Vector3f moment = Vector3f::Zero();
  std::vector<std::uint32_t> face;
  for (std::size_t k = 0; k < face_starts.size(); ++k) {
    const std::size_t end = k + 1 < face_starts.size() ? face_starts[k + 1] : indices.size();
    face.assign(indices.begin() + face_starts[k], indices.begin() + static_cast<std::ptrdiff_t>(end));
    const std::optional<Vector3f> area_vector = face_vector_area(vertices, face);
    if (!area_vector) return std::nullopt;
    Vector3f n = *area_vector;
    const float n_length = length3(n);
    Vector3f face_sum = Vector3f::Zero();
    for (const std::uint32_t i : face) face_sum += vertices[i];
    const Vector3f face_centroid = face_sum / static_cast<float>(face.size());
    if (dot3(n, face_centroid - centroid) < 0.0f) {
      std::reverse(face.begin() + 1, face.end());
      n = -n;
    }
    const Vector3f unit = n / n_length;
    planes.push_back({face_centroid, unit, dot3(unit, face_centroid)});
    hull.face_starts_.push_back(static_cast<std::uint32_t>(hull.face_vertex_indices_.size()));
    for (std::uint32_t i : face) {
      hull.face_vertex_indices_.push_back({static_cast<std::uint16_t>(i / 4), static_cast<std::uint16_t>(i % 4)});
    }
    area += n_length / 2.0f;
    // Fan tetrahedra (origin, p0, p_j, p_{j+1}): signed volume p0·(p_j × p_{j+1})/6,
    // centroid (p0 + p_j + p_{j+1})/4.
    for (std::size_t j = 1; j + 1 < face.size(); ++j) {
      const Vector3f& a = vertices[face[0]];
      const Vector3f& b = vertices[face[j]];
      const Vector3f& c = vertices[face[j + 1]];
      const float tetra = dot3(a, cross3(b, c)) / 6.0f;
      volume += tetra;
      moment += (a + b + c) * tetra;
    }
  }
  append_bundled_planes(hull, planes);
  hull.build_vertex_neighbours();

  hull.surface_area_ = area;
  hull.volume_ = std::fabs(volume);
  ConvexHullConstructState state = ConvexHullConstructState::Success;
  if (std::fabs(volume) <= VOLUME_EPSILON) {
    state = ConvexHullConstructState::VolumeTooSmall;
    hull.center_of_mass_ = centroid;
  } else {
    hull.center_of_mass_ = moment / (4.0f * volume);
  }
  return std::pair{std::move(hull), state};
}

}  // namespace phys_collision::shapes::convex_hull
