#include <array>

#include "app_framework/mesh/primitives.hpp"

namespace app_framework::mesh {

namespace {

/// Appends the quad centre ± u ± v with `normal`; u × v = normal, so the corners
/// −u−v, +u−v, +u+v, −u+v run counter-clockwise seen from the normal's side.
void add_quad(Mesh& mesh, std::vector<std::uint16_t>& indices, const Eigen::Vector3f& center,
              const Eigen::Vector3f& u, const Eigen::Vector3f& v, const Eigen::Vector3f& normal) {
  const auto base = static_cast<std::uint16_t>(mesh.positions.size());
  const std::array<Eigen::Vector2f, 4> corners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  for (const Eigen::Vector2f& c : corners) {
    mesh.positions.push_back(center + c.x() * u + c.y() * v);
    mesh.normals.push_back(normal);
    // UV (0, 0) at the −u, +v corner (top-left seen from outside), V down along −v.
    mesh.uvs.push_back({0.5f * (c.x() + 1), 0.5f * (1 - c.y())});
  }
  for (std::uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
}

}  // namespace

Mesh cuboid(const Eigen::Vector3f& h) {
  Mesh mesh;
  std::vector<std::uint16_t> indices;
  const Eigen::Vector3f x = Eigen::Vector3f::UnitX(), y = Eigen::Vector3f::UnitY(), z = Eigen::Vector3f::UnitZ();
  add_quad(mesh, indices, h.x() * x, -h.z() * z, h.y() * y, x);
  add_quad(mesh, indices, -h.x() * x, h.z() * z, h.y() * y, -x);
  add_quad(mesh, indices, h.y() * y, h.x() * x, -h.z() * z, y);
  add_quad(mesh, indices, -h.y() * y, h.x() * x, h.z() * z, -y);
  add_quad(mesh, indices, h.z() * z, h.x() * x, h.y() * y, z);
  add_quad(mesh, indices, -h.z() * z, -h.x() * x, h.y() * y, -z);
  mesh.indices = std::move(indices);
  (void)mesh.generate_tangents();  // cannot fail: indexed triangles with normals and UVs
  return mesh;
}

Mesh plane(const Eigen::Vector2f& half_size) {
  Mesh mesh;
  std::vector<std::uint16_t> indices;
  // u = +X, v = −Z: u × v = +Y; UV (0, 0) at (−x, −z).
  add_quad(mesh, indices, Eigen::Vector3f::Zero(), half_size.x() * Eigen::Vector3f::UnitX(),
           -half_size.y() * Eigen::Vector3f::UnitZ(), Eigen::Vector3f::UnitY());
  mesh.indices = std::move(indices);
  (void)mesh.generate_tangents();
  return mesh;
}

}  // namespace app_framework::mesh
