#pragma once

// The mesh branch of the geometry conversion: triangulated USD meshes become in-memory
// mesh assets, split by their material subsets, with the geoms that use them and the
// collider their collision approximation asks for.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "usd2vsd_rs/util/prim_pose.hpp"
#include "velkora_scene_descriptor/assets.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::geometry {

/// A mesh prim triangulated once: its data and, for each authored face in order, the range
/// [first, last) of its triangles (empty for a face of fewer than three corners).
struct TriangulatedMesh {
  velkora_scene_descriptor::mesh::MeshData data;
  std::vector<std::pair<std::size_t, std::size_t>> faces;
};

/// "negative faceVertexIndices value on mesh {}".
velkora_usd_scene::MessageError invalid_mesh_index(std::string_view mesh_path);

/// Fans each face around its first corner. Texture coordinates are kept only with one pair
/// per point; the data is validated and named after the prim.
std::expected<TriangulatedMesh, velkora_usd_scene::MessageError> triangulate_mesh(
    const std::string& mesh_path, const std::vector<std::array<float, 3>>& points,
    const std::vector<std::int64_t>& face_vertex_counts, const std::vector<std::int64_t>& face_vertex_indices,
    const std::optional<std::vector<std::array<float, 2>>>& st);

/// The triangles of the given faces with their vertices renumbered from 0 in order of
/// first use, named `name`.
std::expected<velkora_scene_descriptor::mesh::MeshData, velkora_usd_scene::MessageError> submesh_data(
    const TriangulatedMesh& mesh, const std::string& name, const std::vector<std::size_t>& faces,
    std::string_view mesh_path);

/// Adds an in-memory mesh asset under `name` with the given cooking policy; a taken name
/// is the asset set's error.
std::expected<void, velkora_usd_scene::MessageError> add_mesh_asset(
    velkora_scene_descriptor::assets::AssetSpecs& assets, const std::string& name,
    velkora_scene_descriptor::mesh::MeshData data,
    velkora_scene_descriptor::mesh::MeshCollisionCookPolicy policy =
        velkora_scene_descriptor::mesh::MeshCollisionCookPolicy::Default);

/// A `Mesh` geom of the asset at the relative pose, with the prim's signed scale.
velkora_scene_descriptor::multibody::geom::Geometry mesh_geom(const velkora_usd_scene::UsdGeometry& geometry,
                                                               const graph::SceneGraph& graph,
                                                               const util::PrimPose& relative, std::string name,
                                                               std::string asset_name,
                                                               std::optional<std::string> material_key, bool rendered,
                                                               bool collides, float contact_offset);

/// The geoms of a mesh geometry, in order, adding their assets to the graph.
std::expected<std::vector<velkora_scene_descriptor::multibody::geom::Geometry>, velkora_usd_scene::MessageError>
convert_mesh(const velkora_usd_scene::UsdStage& stage, const velkora_usd_scene::UsdGeometry& geometry,
             const velkora_usd_scene::usd_geometry::Mesh& mesh, std::optional<std::string_view> ancestor,
             graph::SceneGraph& graph);

}  // namespace usd2vsd_rs::geometry
