#include "app_framework/mesh/render_mesh.hpp"

#include <fmt/format.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::mesh {

struct MeshAllocation::State {
  std::shared_ptr<render::RenderDevice> device;
  mutable std::mutex mutex;
  SlabAllocator slabs;
  std::map<SlabId, std::shared_ptr<render::Buffer>> buffers;

  /// Makes the buffers of new slabs and drops those of freed ones.
  void sync_buffers() {
    for (SlabId id : slabs.take_new_slabs()) {
      const Slab& slab = *slabs.slab(id);
      const bool vertex = slab.layout.kind == ElementLayout::Kind::Vertex;
      const std::uint64_t bytes = std::uint64_t{slab.capacity} * slab.layout.element_size();
      buffers[id] = render::Buffer::create(
          *device, {vertex ? "mesh vertex slab" : "mesh index slab", bytes,
                    (vertex ? render::BufferUsage::Vertex : render::BufferUsage::Index) | render::BufferUsage::CopyDst});
    }
    for (SlabId id : slabs.take_freed_slabs()) buffers.erase(id);
  }
};

MeshAllocation::~MeshAllocation() {
  auto state = state_.lock();
  if (!state) return;
  std::lock_guard lock(state->mutex);
  state->slabs.free(vertices_);
  if (indices_) state->slabs.free(*indices_);
  state->sync_buffers();
}

MeshAllocator::MeshAllocator(render::RenderDevice& device, MeshAllocatorSettings settings)
    : state_(std::make_shared<MeshAllocation::State>()) {
  state_->device = device.shared_from_this();
  state_->slabs = SlabAllocator(settings);
}

std::shared_ptr<MeshAllocation> MeshAllocator::allocate(const Mesh& mesh) {
  std::lock_guard lock(state_->mutex);
  const SlabSlice vertices = state_->slabs.allocate({ElementLayout::Kind::Vertex, mesh.layout_key()},
                                                    static_cast<std::uint32_t>(mesh.vertex_count()));
  std::optional<SlabSlice> indices;
  if (mesh.indices) {
    const bool wide = std::holds_alternative<std::vector<std::uint32_t>>(*mesh.indices);
    indices = state_->slabs.allocate({wide ? ElementLayout::Kind::Index32 : ElementLayout::Kind::Index16, {}},
                                     static_cast<std::uint32_t>(std::max<std::size_t>(mesh.element_count(), 1)));
  }
  state_->sync_buffers();
  const std::uint32_t stride = mesh.layout_key().stride();
  render::write_buffer(*state_->device, state_->buffers.at(vertices.slab), std::uint64_t{vertices.first} * stride,
                       std::span<const std::byte>(mesh.interleaved_vertices()));
  if (indices && mesh.element_count() > 0) {
    const std::uint64_t size = std::holds_alternative<std::vector<std::uint32_t>>(*mesh.indices) ? 4 : 2;
    const std::vector<std::byte> bytes = mesh.index_bytes();
    render::write_buffer(*state_->device, state_->buffers.at(indices->slab), indices->first * size, bytes);
  }
  return std::make_shared<MeshAllocation>(state_, vertices, indices);
}

std::shared_ptr<render::Buffer> MeshAllocator::buffer(SlabId slab) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->buffers.find(slab);
  return found == state_->buffers.end() ? nullptr : found->second;
}

std::size_t MeshAllocator::slab_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->slabs.slab_count();
}

void RenderMesh::draw(render::RenderPass& pass, const MeshAllocator& allocator, std::uint32_t instances,
                      std::uint32_t first_instance) const {
  const SlabSlice& v = allocation->vertices();
  pass.set_vertex_buffer(0, allocator.buffer(v.slab), std::uint64_t{v.first} * layout.stride());
  if (indices) {
    const SlabSlice& i = *allocation->indices();
    const std::uint64_t size = indices->second == render::IndexFormat::Uint32 ? 4 : 2;
    pass.set_index_buffer(allocator.buffer(i.slab), indices->second, i.first * size);
    pass.draw_indexed(indices->first, instances, 0, 0, first_instance);
  } else {
    pass.draw(vertex_count, instances, 0, first_instance);
  }
}

namespace {

/// The mesh's vertices and indices in the slabs, without its detail levels.
RenderMesh upload(const Mesh& mesh, MeshAllocator& allocator) {
  RenderMesh out;
  out.topology = mesh.topology;
  out.layout = mesh.layout_key();
  out.vertex_count = static_cast<std::uint32_t>(mesh.vertex_count());
  if (mesh.indices && mesh.element_count() > 0)
    out.indices = {static_cast<std::uint32_t>(mesh.element_count()),
                   std::holds_alternative<std::vector<std::uint32_t>>(*mesh.indices) ? render::IndexFormat::Uint32
                                                                                      : render::IndexFormat::Uint16};
  out.aabb = mesh.compute_aabb();
  if (mesh.indices && !out.indices) {
    Mesh unindexed = mesh;
    unindexed.indices.reset();
    out.allocation = allocator.allocate(unindexed);
  } else {
    out.allocation = allocator.allocate(mesh);
  }
  return out;
}

}  // namespace

std::expected<RenderMesh, render::PrepareAssetError> RenderMesh::prepare_asset(const Mesh& mesh, ecs::World& render) {
  if (!render.contains_resource<MeshAllocator>()) return std::unexpected(render::RetryNextUpdate{});
  MeshAllocator& allocator = render.resource<MeshAllocator>();
  if (auto valid = mesh.validate(); !valid) return std::unexpected(render::PrepareAssetFailed{valid.error().text});
  if (mesh.vertex_count() == 0) return std::unexpected(render::PrepareAssetFailed{"the mesh has no vertices"});
  for (std::size_t i = 0; i < mesh.detail_levels.size(); ++i)
    if (mesh.detail_levels[i].mesh.vertex_count() == 0)
      return std::unexpected(render::PrepareAssetFailed{fmt::format("detail level {} of the mesh has no vertices", i)});
  RenderMesh out = upload(mesh, allocator);
  for (const DetailLevel& level : mesh.detail_levels)
    out.detail_levels.push_back({upload(level.mesh, allocator), level.deviation});
  return out;
}

void RenderMesh::drop_main_world_data(Mesh& mesh) {
  mesh.positions = {};
  mesh.normals = {};
  mesh.uvs = {};
  mesh.tangents = {};
  mesh.colors = {};
  mesh.indices.reset();
  mesh.detail_levels = {};
}

void build_gpu_meshes(app::App& app, const MeshAllocatorSettings& settings) {
  ecs::World& render = render::render_app(app).world();
  render::RenderDevice* device = render::find_render_device(render);
  if (!device) return;
  render.insert_resource(MeshAllocator(*device, settings));
  app.add_plugins(render::RenderAssetPlugin<RenderMesh>{});
}

}  // namespace app_framework::mesh
