// Tangents from UVs. For a triangle with edges e1 = p1 − p0, e2 = p2 − p0 and UV
// differences (s1, t1), (s2, t2):
//   T = (t2·e1 − t1·e2) / r,   B = (s1·e2 − s2·e1) / r,   r = s1·t2 − s2·t1.
// Each vertex sums T and B of its triangles; the tangent is T made orthogonal to the
// normal n (Gram–Schmidt), w = sign((n × T) · B).
#include <Eigen/Geometry>
#include <fmt/format.h>

#include "app_framework/mesh/mesh.hpp"

namespace app_framework::mesh {

std::expected<void, MeshError> Mesh::generate_tangents() {
  if (topology != MeshTopology::TriangleList)
    return std::unexpected(MeshError{"tangents need a triangle list"});
  if (normals.empty()) return std::unexpected(MeshError{"tangents need vertex normals"});
  if (uvs.empty()) return std::unexpected(MeshError{"tangents need vertex UVs"});
  if (auto valid = validate(); !valid) return valid;
  std::vector<std::uint32_t> corners;
  if (indices)
    std::visit([&](const auto& list) { corners.assign(list.begin(), list.end()); }, *indices);
  else
    for (std::uint32_t i = 0; i < vertex_count(); ++i) corners.push_back(i);
  if (corners.size() % 3 != 0)
    return std::unexpected(MeshError{fmt::format("a triangle list of {} corners is not whole triangles", corners.size())});

  std::vector<Eigen::Vector3f> t_sum(vertex_count(), Eigen::Vector3f::Zero());
  std::vector<Eigen::Vector3f> b_sum(vertex_count(), Eigen::Vector3f::Zero());
  for (std::size_t c = 0; c < corners.size(); c += 3) {
    const std::uint32_t i0 = corners[c], i1 = corners[c + 1], i2 = corners[c + 2];
    const Eigen::Vector3f e1 = positions[i1] - positions[i0], e2 = positions[i2] - positions[i0];
    const Eigen::Vector2f d1 = uvs[i1] - uvs[i0], d2 = uvs[i2] - uvs[i0];
    const float r = d1.x() * d2.y() - d2.x() * d1.y();
    if (r == 0.0f) continue;  // degenerate UVs add nothing
    const Eigen::Vector3f t = (d2.y() * e1 - d1.y() * e2) / r;
    const Eigen::Vector3f b = (d1.x() * e2 - d2.x() * e1) / r;
    for (std::uint32_t i : {i0, i1, i2}) {
      t_sum[i] += t;
      b_sum[i] += b;
    }
  }
  std::vector<Eigen::Vector4f> out(vertex_count());
  for (std::size_t i = 0; i < vertex_count(); ++i) {
    const Eigen::Vector3f& n = normals[i];
    Eigen::Vector3f t = t_sum[i] - n * n.dot(t_sum[i]);
    if (t.squaredNorm() < 1e-20f) {
      // No UV gradient here: any direction in the surface will do.
      t = n.unitOrthogonal();
    }
    t.normalize();
    const float w = n.cross(t).dot(b_sum[i]) < 0.0f ? -1.0f : 1.0f;
    out[i] << t, w;
  }
  tangents = std::move(out);
  return {};
}

}  // namespace app_framework::mesh
