#pragma once

// Canonical form of a mesh: attribute lengths and values checked, bit-identical
// vertices welded, collapsed triangles and unused vertices dropped. A mesh without
// triangles is a point cloud and becomes its convex hull.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_mesh_cooking::toolkit::canonicalize {

using velkora_scene_descriptor::mesh::MeshData;

struct CanonicalizeStats {
  std::uint64_t input_vertices = 0;
  std::uint64_t output_vertices = 0;
  /// 0 for a point cloud.
  std::uint64_t input_triangles = 0;
  std::uint64_t output_triangles = 0;
  /// Triangles dropped because two of their corners welded; 0 for a point cloud.
  std::uint64_t removed_degenerate_triangles = 0;

  friend bool operator==(const CanonicalizeStats&, const CanonicalizeStats&) = default;
};

struct InconsistentAttributeLength {
  std::string name;
  /// "normal", "texcoord" or "tangents".
  std::string attribute;
  std::size_t expected = 0;
  std::size_t actual = 0;
};
struct NoVertices {
  std::string name;
};
struct NonFiniteAttributes {
  std::string name;
  std::size_t count = 0;
  /// The index of the first vertex with a non-finite attribute value.
  std::size_t first_vertex = 0;
};
struct TriangleIndexOutOfRange {
  std::string name;
  std::size_t triangle = 0;
  std::uint32_t index = 0;
  std::size_t vertex_count = 0;
};
struct EmptyAfterDegenerateRemoval {
  std::string name;
};
struct PointCloudHull {
  std::string name;
  std::string reason;
};

/// Every variant names the mesh; messages print that name quoted and escaped.
struct CanonicalizeError
    : std::variant<InconsistentAttributeLength, NoVertices, NonFiniteAttributes, TriangleIndexOutOfRange,
                   EmptyAfterDegenerateRemoval, PointCloudHull> {
  using variant::variant;
  std::string message() const;
};

/// The welded vertices of one call in order of first appearance, and their running box
/// (zero until the first vertex, then its position widened by every later one).
struct UniqueVertices {
  std::vector<Eigen::Vector3f> positions;
  std::optional<std::vector<Eigen::Vector3f>> normals;
  std::optional<std::vector<Eigen::Vector2f>> texcoords;
  std::optional<std::vector<Eigen::Vector4f>> tangents;
  Eigen::Vector3f min = Eigen::Vector3f::Zero();
  Eigen::Vector3f max = Eigen::Vector3f::Zero();
};

/// The weld hash of the stored vertex `index`: the same 32-bit words in the same order
/// (position, normal, texcoord, tangent) with which a new vertex is hashed for lookup.
std::uint64_t hash_unique_vertex(const UniqueVertices& unique, std::uint32_t index);

/// The canonical form of `mesh` and statistics of what changed.
std::expected<std::pair<CanonicalMesh, CanonicalizeStats>, CanonicalizeError> canonicalize_mesh(MeshData mesh);

}  // namespace tarvensim_mesh_cooking::toolkit::canonicalize
