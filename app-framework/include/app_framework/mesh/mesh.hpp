#pragma once

// A mesh asset: per-vertex attributes in separate arrays, optional 16- or 32-bit
// indices, and the layout key that names which attributes it has. The GPU sees the
// attributes interleaved in the order of `VertexAttribute`, each at a fixed shader
// location:
//   0 position (3 × f32)  1 normal (3 × f32)  2 uv (2 × f32)  3 tangent (4 × f32)  4 colour (4 × f32)

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "app_framework/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::mesh {

enum class MeshTopology { TriangleList, LineList, PointList };

enum class VertexAttribute : std::uint32_t { Position = 0, Normal = 1, Uv0 = 2, Tangent = 3, Color = 4 };
inline constexpr std::uint32_t vertex_attribute_count = 5;
/// Bytes of one value of the attribute.
std::uint32_t attribute_size(VertexAttribute attribute);

/// Which attributes a mesh has: bit i for VertexAttribute i. Pipelines are specialised
/// per layout key.
struct MeshVertexLayoutKey {
  std::uint32_t attributes = 0;
  bool has(VertexAttribute a) const { return (attributes >> static_cast<std::uint32_t>(a)) & 1u; }
  /// Bytes of one interleaved vertex.
  std::uint32_t stride() const;
  /// Offset of `a` in an interleaved vertex (only meaningful when `has(a)`).
  std::uint32_t offset(VertexAttribute a) const;
  auto operator<=>(const MeshVertexLayoutKey&) const = default;
};

using Indices = std::variant<std::vector<std::uint16_t>, std::vector<std::uint32_t>>;

/// Axis-aligned bounds of a mesh in its local space.
struct Aabb {
  Eigen::Vector3f center = Eigen::Vector3f::Zero();
  Eigen::Vector3f half_extents = Eigen::Vector3f::Zero();
};

struct MeshError {
  std::string text;
  const std::string& message() const { return text; }
};

struct DetailLevel;

struct Mesh {
  MeshTopology topology = MeshTopology::TriangleList;
  std::vector<Eigen::Vector3f> positions;
  std::vector<Eigen::Vector3f> normals;
  std::vector<Eigen::Vector2f> uvs;
  /// xyz along +u in the surface, w = ±1: bitangent = w · (normal × tangent).
  std::vector<Eigen::Vector4f> tangents;
  std::vector<Eigen::Vector4f> colors;
  std::optional<Indices> indices;
  std::uint32_t asset_usage = image::RenderAssetUsages::Both;
  /// Coarser tessellations of the same surface, finest first, with this mesh's vertex
  /// layout; only views that draw meshes small pick among them (batched views). Empty
  /// for meshes that are not built from a formula (meshes from files).
  std::vector<DetailLevel> detail_levels;

  std::size_t vertex_count() const { return positions.size(); }
  /// The indices, or the vertex count when there are none.
  std::size_t element_count() const;
  MeshVertexLayoutKey layout_key() const;
  /// Fails when an attribute array's length differs from the positions' or an index
  /// is out of range.
  std::expected<void, MeshError> validate() const;
  /// The attributes interleaved in layout order; validate() first.
  std::vector<std::byte> interleaved_vertices() const;
  /// The index bytes (empty without indices).
  std::vector<std::byte> index_bytes() const;
  /// Bounds of the positions; nothing for an empty mesh.
  std::optional<Aabb> compute_aabb() const;

  /// Tangents from the UVs (per-triangle tangent frames summed at each vertex, then
  /// made orthogonal to the normal; w from the handedness of the UV mapping). Needs an
  /// indexed or unindexed triangle list with normals and UVs; fails changing nothing.
  std::expected<void, MeshError> generate_tangents();
  /// Flat normals for an unindexed triangle list.
  void compute_flat_normals();
};

/// A coarser tessellation of a mesh and the largest distance from its triangles to the
/// true surface, in the mesh's own units.
struct DetailLevel {
  Mesh mesh;
  float deviation = 0.0f;
};

}  // namespace app_framework::mesh

TARVEN_TYPE_NAME(app_framework::mesh::Mesh, "app_framework::mesh::Mesh");
