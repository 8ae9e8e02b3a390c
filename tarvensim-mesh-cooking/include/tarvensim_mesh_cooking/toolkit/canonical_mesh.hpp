#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "phys_geom/aabb3.hpp"
#include "velkora_scene_descriptor/mesh/binary_mesh_deser.hpp"

namespace tarvensim_mesh_cooking::toolkit::canonicalize {

using Vec3u = velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

/// A mesh as every cooking path expects it: triangles always present, vertices welded
/// and all used, no triangle with two equal indices, and the bounds of the vertices.
struct CanonicalMesh {
  std::string name;
  std::vector<Eigen::Vector3f> vertices;
  std::vector<Vec3u> triangles;
  /// Present exactly when present in the source mesh (never after a point-cloud hull);
  /// one entry per vertex.
  std::optional<std::vector<Eigen::Vector3f>> normal;
  std::optional<std::vector<Eigen::Vector2f>> texcoord;
  std::optional<std::vector<Eigen::Vector4f>> tangents;
  /// Component-wise minimum and maximum of `vertices`.
  phys_geom::aabb3::Aabb3 bounds;
};

/// The three corner positions of every triangle, in triangle order. A corner index
/// outside `vertices` faults; canonical meshes never have one.
std::vector<std::array<Eigen::Vector3f, 3>> triangle_corners(const CanonicalMesh& mesh);

}  // namespace tarvensim_mesh_cooking::toolkit::canonicalize
