#include "velkora_scene_descriptor/mesh.hpp"

#include <cmath>

#include <fmt/format.h>

#include "first_failure.hpp"

namespace velkora_scene_descriptor::mesh {

namespace {

template <class T>
std::expected<void, std::string> check_per_vertex(const MeshData& mesh, const std::optional<std::vector<T>>& array,
                                                  std::string_view word) {
  if (array && array->size() != mesh.vertices.size()) {
    return std::unexpected(fmt::format("Mesh '{}' has inconsistent {} length: {}, expected {}", mesh.name, word,
                                       array->size(), mesh.vertices.size()));
  }
  return {};
}

/// v rotated by the conjugate of q = (u, w), u = (qx, qy, qz), q taken as stored:
///   a = 2·(v × u),  c = a × u,  v' = v + (w·a + c).
/// Each component of a is a product difference doubled by adding it to itself.
Eigen::Vector3f rotate_inverse(const Eigen::Quaternionf& q, const Eigen::Vector3f& v) {
  const float qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
  float ax = qz * v.y() - qy * v.z();
  float ay = qx * v.z() - qz * v.x();
  float az = qy * v.x() - qx * v.y();
  ax = ax + ax;
  ay = ay + ay;
  az = az + az;
  const float cx = qz * ay - qy * az;
  const float cy = qx * az - qz * ax;
  const float cz = qy * ax - qx * ay;
  return {v.x() + (qw * ax + cx), v.y() + (qw * ay + cy), v.z() + (qw * az + cz)};
}

Eigen::Vector3f scaled(const Eigen::Vector3f& v, const Eigen::Vector3f& s) {
  return {v.x() * s.x(), v.y() * s.y(), v.z() * s.z()};
}

/// n / sqrt(nz² + (nx² + ny²)); a zero normal gives NaN components.
Eigen::Vector3f normalised(const Eigen::Vector3f& n) {
  const float length = std::sqrt(n.z() * n.z() + (n.x() * n.x() + n.y() * n.y()));
  return {n.x() / length, n.y() / length, n.z() / length};
}

}  // namespace

std::expected<void, std::string> MeshData::validate() const {
  return first_failure([&] { return check_per_vertex(*this, texcoord, "texcoord"); },
                       [&] { return check_per_vertex(*this, normal, "normal"); },
                       [&] { return check_per_vertex(*this, tangents, "tangents"); });
}

MeshData MeshData::transform(const MeshTransform& t) const {
  MeshData out = *this;
  const auto& [p, q, s] = t;
  if (!p && !q && !s) return out;
  for (Eigen::Vector3f& v : out.vertices) {
    if (p) v = Eigen::Vector3f(v.x() - p->x(), v.y() - p->y(), v.z() - p->z());
    if (q) v = rotate_inverse(*q, v);
    if (s) v = scaled(v, *s);
  }
  if ((q || s) && out.normal) {
    for (Eigen::Vector3f& n : *out.normal) {
      if (q) n = rotate_inverse(*q, n);
      if (s) n = scaled(n, *s);
      n = normalised(n);
    }
  }
  return out;
}

}  // namespace velkora_scene_descriptor::mesh
