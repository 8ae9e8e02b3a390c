#pragma once

// Mesh assets: a mesh file on disk (optionally some of the meshes inside it) or a mesh held
// in memory, the transform from mesh space into geometry space, and the default collision
// cooking of the geometries that use the mesh.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/mesh/binary_mesh_deser.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::mesh {

/// From mesh to geom: subtract `position`, apply the inverse of `rotation`, multiply by
/// `scale`. Each part is optional; the rotation (x, y, z, w) is used as stored.
struct MeshTransform {
  std::optional<Eigen::Vector3f> position;
  std::optional<Eigen::Quaternionf> rotation;
  std::optional<Eigen::Vector3f> scale;
};

constexpr auto serde_declaration(std::type_identity<MeshTransform>) {
  using namespace serde;
  using T = MeshTransform;
  return record<T>("MeshTransform", field("position", &T::position), field("rotation", &T::rotation),
                   field("scale", &T::scale));
}

/// A triangle mesh held in memory; every per-vertex array has one entry per vertex (a hard
/// edge is a split vertex).
struct MeshData {
  std::vector<Eigen::Vector3f> vertices;
  /// Triangle index buffer. Each element contains three vertex indices forming a triangle.
  /// Absent or empty: a point cloud without topology.
  std::optional<std::vector<binary_mesh_deser::Vec3u>> triangles;
  std::optional<std::vector<Eigen::Vector2f>> texcoord;
  std::optional<std::vector<Eigen::Vector3f>> normal;
  std::optional<std::vector<Eigen::Vector4f>> tangents;
  /// The name of the mesh (used to reference it in Geometry).
  std::string name;

  /// Fails when a present `texcoord`, `normal` or `tangents` array (checked in that order)
  /// does not hold one entry per vertex: "Mesh '{}' has inconsistent {} length: {},
  /// expected {}" with the name, the array's word, its length and the vertex count.
  /// Triangles are not checked.
  std::expected<void, std::string> validate() const;

  /// A copy moved into geom space: v ↦ s ⊙ q⁻¹(v − p), normals n ↦ normalise(s ⊙ q⁻¹ n)
  /// when q or s is given (p alone leaves them as they are). Triangles, texture
  /// coordinates, tangents and the name are copied unchanged.
  MeshData transform(const MeshTransform& t) const;
};

constexpr auto serde_declaration(std::type_identity<MeshData>) {
  using namespace serde;
  using M = MeshData;
  namespace arrays = binary_mesh_deser;
  return record<M>("MeshData", read_with("vertices", &M::vertices, arrays::vec3_array),
                   read_with("triangles", &M::triangles, arrays::option_vec3u_array),
                   read_with("texcoord", &M::texcoord, arrays::option_vec2_array),
                   read_with("normal", &M::normal, arrays::option_vec3_array),
                   read_with("tangents", &M::tangents, arrays::option_vec4_array), field("name", &M::name));
}

/// A mesh file, and the meshes inside it that the asset uses (each name once).
struct MeshPath {
  std::filesystem::path path;
  std::set<std::string> using_meshes;
};

/// A mesh given as vertex and triangle arrays.
struct MeshBuffer {
  MeshData data;
};

struct MeshSource : std::variant<MeshPath, MeshBuffer> {
  using variant::variant;
};

constexpr auto serde_declaration(std::type_identity<MeshSource>) {
  using namespace serde;
  return variant_enum<MeshSource>(
      "MeshSource",
      struct_variant<MeshPath>("Path", field("path", &MeshPath::path),
                               defaulted("using_meshes", &MeshPath::using_meshes)),
      struct_variant<MeshBuffer>("Buffer", field("data", &MeshBuffer::data)));
}

/// The collision cooking that geometries using a mesh get unless they choose their own.
enum class MeshCollisionCookPolicy : std::uint8_t {
  /// Use the engine default convex cooking path: single-convex with AABB convex fallback.
  Default = 0,
  /// Try convex decomposition first, then fall back to the default convex cooking path.
  ConvexDecomposition = 1,
  /// Use mesh-to-SDF cooking by default.
  Sdf = 2,
};

constexpr auto serde_declaration(std::type_identity<MeshCollisionCookPolicy>) {
  return serde::unit_enum<MeshCollisionCookPolicy>("MeshCollisionCookPolicy", "Default", "ConvexDecomposition",
                                                   "Sdf");
}

struct MeshAsset {
  MeshSource source;
  MeshTransform transform;
  MeshCollisionCookPolicy collision_cooking = MeshCollisionCookPolicy::Default;
};

constexpr auto serde_declaration(std::type_identity<MeshAsset>) {
  using namespace serde;
  using A = MeshAsset;
  return record<A>("MeshAsset", field("source", &A::source), defaulted("transform", &A::transform),
                   defaulted("collision_cooking", &A::collision_cooking));
}

}  // namespace velkora_scene_descriptor::mesh
