#pragma once

// Meshes on the GPU. The render world's MeshAllocator keeps the slabs of
// SlabAllocator as buffers (vertex slabs with Vertex usage, index slabs with Index
// usage, each its full size from the start) and writes each prepared mesh into its
// slices. A RenderMesh holds its allocation; the slices go back to the allocator when
// the last copy of the mesh goes.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/slab_allocator.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_asset.hpp"

namespace app_framework::mesh {

/// A mesh's place in the slab buffers; frees its slices when destroyed.
class MeshAllocation {
public:
  struct State;
  MeshAllocation(std::weak_ptr<State> state, SlabSlice vertices, std::optional<SlabSlice> indices)
      : state_(std::move(state)), vertices_(vertices), indices_(indices) {}
  ~MeshAllocation();
  MeshAllocation(const MeshAllocation&) = delete;
  MeshAllocation& operator=(const MeshAllocation&) = delete;
  const SlabSlice& vertices() const { return vertices_; }
  const std::optional<SlabSlice>& indices() const { return indices_; }

private:
  std::weak_ptr<State> state_;
  SlabSlice vertices_;
  std::optional<SlabSlice> indices_;
};

/// The slab buffers of the render world (a render-world resource).
class MeshAllocator {
public:
  MeshAllocator(render::RenderDevice& device, MeshAllocatorSettings settings);
  /// Allocates and uploads the mesh's vertices and indices.
  std::shared_ptr<MeshAllocation> allocate(const Mesh& mesh);
  /// The buffer of a slab; null for a slab that is gone.
  std::shared_ptr<render::Buffer> buffer(SlabId slab) const;
  std::size_t slab_count() const;

private:
  std::shared_ptr<MeshAllocation::State> state_;
};

struct RenderDetailLevel;

struct RenderMesh {
  using SourceAsset = Mesh;

  MeshTopology topology = MeshTopology::TriangleList;
  MeshVertexLayoutKey layout;
  std::uint32_t vertex_count = 0;
  /// Index count and format when indexed.
  std::optional<std::pair<std::uint32_t, render::IndexFormat>> indices;
  std::optional<Aabb> aabb;
  std::shared_ptr<MeshAllocation> allocation;
  /// The mesh's detail levels in its slabs, finest first (their own levels empty).
  std::vector<RenderDetailLevel> detail_levels;

  /// Binds the mesh's vertex and index slices on `pass` and draws `instances` instances.
  void draw(render::RenderPass& pass, const MeshAllocator& allocator, std::uint32_t instances = 1,
            std::uint32_t first_instance = 0) const;

  /// Fails on a mesh that does not validate, or one (or a detail level) without vertices.
  static std::expected<RenderMesh, render::PrepareAssetError> prepare_asset(const Mesh& mesh, ecs::World& render);
  static std::uint32_t asset_usage(const Mesh& mesh) { return mesh.asset_usage; }
  static void drop_main_world_data(Mesh& mesh);
};

/// A detail level of a mesh on the GPU and its deviation (DetailLevel).
struct RenderDetailLevel {
  RenderMesh mesh;
  float deviation = 0.0f;
};

}  // namespace app_framework::mesh

TARVEN_TYPE_NAME(app_framework::mesh::RenderMesh, "app_framework::mesh::RenderMesh");
