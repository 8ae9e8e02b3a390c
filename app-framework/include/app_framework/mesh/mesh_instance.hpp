#pragma once

// Mesh entities. In the main world an entity shows a mesh through `Mesh3d` (with its
// transform and visibility); markers switch off frustum culling, casting or receiving
// shadows, and a visibility range limits the camera distances it is drawn at. Extraction
// copies each visible mesh entity into the render world's `RenderMeshInstances`, keyed by
// its render twin, with this frame's and last frame's world transforms (the latter for
// motion vectors; on an instance's first frame both are the same).

#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include <Eigen/Geometry>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"

namespace app_framework::mesh {

struct Mesh3d {
  using Required = std::tuple<transform::Transform, transform::Visibility, render::SyncToRenderWorld>;
  asset::Handle<Mesh> handle;
};

/// The mesh is queued for every view whatever its bounds.
struct NoFrustumCulling {};
/// The mesh casts no shadows.
struct NotShadowCaster {};
/// No shadow falls on the mesh: every light reaches it as if nothing were in the way.
struct NotShadowReceiver {};

/// Camera distances (to the mesh's bounds centre) at which the mesh is drawn:
/// [start_margin.first, end_margin.second). Within the margins it is drawn whole (no
/// cross-fade).
struct VisibilityRange {
  std::pair<float, float> start_margin{0.0f, 0.0f};
  std::pair<float, float> end_margin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  bool contains(float distance) const { return distance >= start_margin.first && distance < end_margin.second; }
};

struct RenderMeshInstance {
  Eigen::Affine3f world_from_local = Eigen::Affine3f::Identity();
  Eigen::Affine3f previous_world_from_local = Eigen::Affine3f::Identity();
  asset::AssetId<Mesh> mesh;
  /// Last frame's mesh (this frame's on an instance's first frame).
  asset::AssetId<Mesh> previous_mesh;
  render::RenderLayers layers;
  bool shadow_caster = true;
  bool shadow_receiver = true;
  bool frustum_culling = true;
  std::optional<VisibilityRange> visibility_range;
};

/// The render world's mesh instances of the frame, by render twin.
struct RenderMeshInstances {
  std::map<ecs::Entity, RenderMeshInstance> instances;
  const RenderMeshInstance* get(ecs::Entity twin) const {
    auto found = instances.find(twin);
    return found == instances.end() ? nullptr : &found->second;
  }
};

/// The extraction system (ExtractSchedule): fills RenderMeshInstances from the main
/// world's visible mesh entities, carrying each instance's transform of the last frame.
void extract_meshes(ecs::World& render);

}  // namespace app_framework::mesh

TARVEN_TYPE_NAME(app_framework::mesh::Mesh3d, "app_framework::mesh::Mesh3d");
