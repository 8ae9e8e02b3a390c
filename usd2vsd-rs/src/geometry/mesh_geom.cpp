// The mesh branch: which assets and geoms a mesh prim gives, by its collision
// approximation and its material subsets.

#include "usd2vsd_rs/geometry/mesh_geom.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "usd2vsd_rs/geometry/geom_attributes.hpp"

namespace usd2vsd_rs::geometry {

namespace geom = velkora_scene_descriptor::multibody::geom;
namespace mesh = velkora_scene_descriptor::mesh;
using velkora_usd_scene::MeshCollisionApproximation;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdGeometry;

namespace {

std::string asset_name(std::string_view path) { return fmt::format(".#{}", path); }
std::string collider_name(std::string_view name) { return fmt::format("{}#collider", name); }

/// A mesh converted whole keeps every triangle, so each corner must name one of its points.
std::expected<void, MessageError> check_vertex_indices(const TriangulatedMesh& triangulated,
                                                       std::string_view mesh_path) {
  const std::size_t vertex_count = triangulated.data.vertices.size();
  for (const auto& triangle : *triangulated.data.triangles) {
    for (int k = 0; k < 3; ++k) {
      if (triangle[k] >= vertex_count)
        return std::unexpected(
            MessageError{fmt::format("mesh vertex index {} is out of range for mesh {}", triangle[k], mesh_path)});
    }
  }
  return {};
}

/// The faces of each kept subset, and the faces in none, ascending.
struct SubsetFaces {
  std::vector<std::vector<std::size_t>> subsets;
  std::vector<std::size_t> remaining;
};

std::expected<SubsetFaces, MessageError> split_faces(const std::vector<velkora_usd_scene::UsdGeomSubset>& kept,
                                                     std::size_t face_count, std::string_view mesh_path) {
  SubsetFaces split;
  std::vector<bool> marked(face_count, false);
  for (const auto& subset : kept) {
    std::vector<std::size_t>& faces = split.subsets.emplace_back();
    for (const std::uint64_t index : subset.indices) {
      if (index >= face_count)
        return std::unexpected(
            MessageError{fmt::format("GeomSubset face index {} is out of range for mesh {}", index, mesh_path)});
      if (marked[index])
        return std::unexpected(
            MessageError{fmt::format("overlapping GeomSubset face index {} on mesh {}", index, mesh_path)});
      marked[index] = true;
      faces.push_back(static_cast<std::size_t>(index));
    }
  }
  for (std::size_t face = 0; face < face_count; ++face)
    if (!marked[face]) split.remaining.push_back(face);
  return split;
}

/// The sphere or box around the points (in the prim's own frame), scaled and placed at the
/// relative pose.
std::expected<geom::Geometry, MessageError> bounding_collider(const UsdGeometry& geometry,
                                                              const graph::SceneGraph& graph,
                                                              const std::vector<std::array<float, 3>>& points,
                                                              const util::PrimPose& relative,
                                                              MeshCollisionApproximation approximation,
                                                              float contact_offset) {
  const bool sphere = approximation == MeshCollisionApproximation::BoundingSphere;
  if (points.empty())
    return std::unexpected(MessageError{fmt::format("mesh collision approximation {} requires non-empty points on {}",
                                                    sphere ? "boundingSphere" : "boundingCube", geometry.path)});
  Eigen::Vector3f low(points[0][0], points[0][1], points[0][2]);
  Eigen::Vector3f high = low;
  for (const auto& p : points) {
    const Eigen::Vector3f v(p[0], p[1], p[2]);
    low = low.cwiseMin(v);
    high = high.cwiseMax(v);
  }
  const Eigen::Vector3f centre = (low + high) / 2.0f;
  const Eigen::Vector3f half =
      ((high - low) / 2.0f).cwiseProduct(relative.scale).cwiseAbs().cwiseMax(Eigen::Vector3f::Constant(1e-6f));

  geom::Geometry collider;
  collider.name = collider_name(geometry.path);
  if (sphere) {
    collider.shape = geom::ShapeType::Sphere;
    collider.size = {half.norm(), 0, 0};
  } else {
    collider.shape = geom::ShapeType::Box;
    collider.size = {half.x(), half.y(), half.z()};
  }
  collider.position = relative.translation + relative.rotation * relative.scale.cwiseProduct(centre);
  collider.orientation = relative.rotation;
  collider.collision_mask = collision_mask(true);
  collider.visual.group = render_group(false);
  collider.physics_material = physics_material(graph, geometry, true);
  collider.margin = contact_offset;
  return collider;
}

}  // namespace

std::expected<void, MessageError> add_mesh_asset(velkora_scene_descriptor::assets::AssetSpecs& assets,
                                                 const std::string& name, mesh::MeshData data,
                                                 mesh::MeshCollisionCookPolicy policy) {
  mesh::MeshAsset asset{mesh::MeshBuffer{std::move(data)}, {}, policy};
  if (auto added = assets.add_mesh(name, std::move(asset)); !added) return std::unexpected(MessageError{added.error()});
  return {};
}

geom::Geometry mesh_geom(const UsdGeometry& geometry, const graph::SceneGraph& graph, const util::PrimPose& relative,
                         std::string name, std::string asset, std::optional<std::string> material_key, bool rendered,
                         bool collides, float contact_offset) {
  geom::Geometry out;
  out.name = std::move(name);
  out.shape = geom::ShapeType::Mesh;
  out.mesh = std::move(asset);
  out.mesh_scale = relative.scale;
  out.position = relative.translation;
  out.orientation = relative.rotation;
  out.collision_mask = collision_mask(collides);
  out.visual.material = std::move(material_key);
  out.visual.group = render_group(rendered);
  out.physics_material = physics_material(graph, geometry, collides);
  out.margin = collides ? contact_offset : 0.0f;
  return out;
}

std::expected<std::vector<geom::Geometry>, MessageError> convert_mesh(const velkora_usd_scene::UsdStage& stage,
                                                                      const UsdGeometry& geometry,
                                                                      const velkora_usd_scene::usd_geometry::Mesh& usd_mesh,
                                                                      std::optional<std::string_view> ancestor,
                                                                      graph::SceneGraph& graph) {
  const std::string& path = geometry.path;
  const velkora_usd_scene::UsdPhysicsCollision* governing = effective_collision(geometry, ancestor, graph);
  const bool collides = governing && governing->collision_enabled == true;
  // No approximation authored and no PhysicsMeshCollisionAPI at all convert alike.
  const MeshCollisionApproximation approximation = governing && governing->approximation
                                                       ? *governing->approximation
                                                       : MeshCollisionApproximation::None;
  const float contact_offset =
      collides && governing->contact_offset ? static_cast<float>(*governing->contact_offset) : 0.0f;
  if (collides && (approximation == MeshCollisionApproximation::MeshSimplification ||
                   approximation == MeshCollisionApproximation::Sdf)) {
    const char* token = approximation == MeshCollisionApproximation::Sdf ? "sdf" : "meshSimplification";
    return std::unexpected(MessageError{fmt::format("unsupported mesh collision approximation {} on {}", token, path)});
  }
  if (!usd_mesh.points || !usd_mesh.face_vertex_counts || !usd_mesh.face_vertex_indices)
    return std::vector<geom::Geometry>{};

  auto triangulated = triangulate_mesh(path, *usd_mesh.points, *usd_mesh.face_vertex_counts,
                                       *usd_mesh.face_vertex_indices, usd_mesh.st);
  if (!triangulated) return std::unexpected(triangulated.error());
  std::vector<velkora_usd_scene::UsdGeomSubset> kept;
  std::ranges::copy_if(usd_mesh.subsets, std::back_inserter(kept),
                       [](const auto& subset) { return !subset.indices.empty(); });
  auto split = split_faces(kept, triangulated->faces.size(), path);
  if (!split) return std::unexpected(split.error());
  auto relative = util::relative_transform(stage, path, ancestor);
  if (!relative) return std::unexpected(relative.error());

  const bool bounded = collides && (approximation == MeshCollisionApproximation::BoundingSphere ||
                                    approximation == MeshCollisionApproximation::BoundingCube);
  const auto colliding_policy = approximation == MeshCollisionApproximation::ConvexDecomposition
                                    ? mesh::MeshCollisionCookPolicy::ConvexDecomposition
                                    : mesh::MeshCollisionCookPolicy::Default;
  const std::optional<std::string> mesh_material = visual_material_key(graph, geometry.material_binding.material_path);
  const std::string whole = asset_name(path);

  std::vector<geom::Geometry> geoms;
  std::optional<geom::Geometry> collider;
  if (bounded) {
    auto made = bounding_collider(geometry, graph, *usd_mesh.points, *relative, approximation, contact_offset);
    if (!made) return std::unexpected(made.error());
    collider = std::move(*made);
    if (!geometry.renderable) {
      geoms.push_back(std::move(*collider));
      return geoms;
    }
  }

  if (kept.empty()) {
    // The whole mesh as one asset and one geom, the bounding collider after it.
    if (auto valid = check_vertex_indices(*triangulated, path); !valid) return std::unexpected(valid.error());
    const bool whole_collides = collides && !bounded;
    const auto policy = whole_collides ? colliding_policy : mesh::MeshCollisionCookPolicy::Default;
    triangulated->data.name = whole;
    if (auto added = add_mesh_asset(graph.assets, whole, std::move(triangulated->data), policy); !added)
      return std::unexpected(added.error());
    geoms.push_back(
        mesh_geom(geometry, graph, *relative, path, whole, mesh_material, geometry.renderable, whole_collides,
                  contact_offset));
    if (collider) geoms.push_back(std::move(*collider));
    return geoms;
  }

  // With subsets, collision goes to a separate shape first: the bounding collider or a
  // hidden copy of the whole mesh.
  if (collider) {
    geoms.push_back(std::move(*collider));
  } else if (collides) {
    if (auto valid = check_vertex_indices(*triangulated, path); !valid) return std::unexpected(valid.error());
    const std::string collision_asset = collider_name(whole);
    mesh::MeshData copy = triangulated->data;
    copy.name = collision_asset;
    if (auto added = add_mesh_asset(graph.assets, collision_asset, std::move(copy), colliding_policy); !added)
      return std::unexpected(added.error());
    geoms.push_back(mesh_geom(geometry, graph, *relative, collider_name(path), collision_asset, std::nullopt, false,
                              true, contact_offset));
  }
  for (std::size_t s = 0; s < kept.size(); ++s) {
    const std::string& subset_path = kept[s].path;
    auto data = submesh_data(*triangulated, asset_name(subset_path), split->subsets[s], path);
    if (!data) return std::unexpected(data.error());
    if (auto added = add_mesh_asset(graph.assets, asset_name(subset_path), std::move(*data)); !added)
      return std::unexpected(added.error());
    geoms.push_back(mesh_geom(geometry, graph, *relative, subset_path, asset_name(subset_path),
                              visual_material_key(graph, kept[s].material_binding.material_path), geometry.renderable,
                              false, contact_offset));
  }
  if (!split->remaining.empty()) {
    auto data = submesh_data(*triangulated, whole, split->remaining, path);
    if (!data) return std::unexpected(data.error());
    if (auto added = add_mesh_asset(graph.assets, whole, std::move(*data)); !added)
      return std::unexpected(added.error());
    geoms.push_back(
        mesh_geom(geometry, graph, *relative, path, whole, mesh_material, geometry.renderable, false, contact_offset));
  }
  return geoms;
}

}  // namespace usd2vsd_rs::geometry
