// The GPU side of clouds: extraction of every cloud with its transform, and the
// buffers prepared from them (PrepareResources).
#include "point_render/gpu.hpp"

#include <algorithm>
#include <span>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "gpu_systems.hpp"

namespace point_render {

using namespace app_framework;

namespace {

std::span<const std::byte> bytes_of(const PointCloudTransform& transform) {
  return std::as_bytes(std::span(transform.world_from_local.data(), 16));
}

}  // namespace

GpuPointCloud create_gpu_point_cloud(render::RenderDevice& device, const PointCloudLayouts& layouts,
                                     const PointCloud& cloud, const PointCloudTransform& transform) {
  const auto count = static_cast<std::uint32_t>(cloud.points.size());
  const std::uint32_t capacity = std::max(count, 1u);
  GpuPointCloud gpu;
  gpu.points_buffer = render::Buffer::create(
      device, {"point cloud storage buffer", capacity * sizeof(PointCloudPoint),
               render::BufferUsage::Storage | render::BufferUsage::CopyDst});
  const std::vector<PointCloudPoint> zero(1);
  render::write_buffer(device, gpu.points_buffer, 0,
                       std::as_bytes(count ? std::span(cloud.points) : std::span(zero)));
  gpu.transform_buffer = render::Buffer::create(
      device, {"point cloud transform buffer", 64, render::BufferUsage::Uniform | render::BufferUsage::CopyDst});
  render::write_buffer(device, gpu.transform_buffer, 0, bytes_of(transform));
  gpu.bind_group = render::BindGroup::create(device, "point cloud bind group", layouts.points_layout,
                                             {{0, render::BufferBinding{gpu.points_buffer}},
                                              {1, render::BufferBinding{gpu.transform_buffer}}});
  gpu.revision = cloud.revision;
  gpu.point_count = count;
  gpu.capacity = capacity;
  return gpu;
}

void extract_point_clouds(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, twin] : ecs::query<std::tuple<ecs::Entity, render::RenderEntity>>(main).items()) {
    if (!render.is_alive(twin.id)) continue;
    const PointCloud* cloud = main.get<PointCloud>(origin);
    const auto* global = main.get<transform::GlobalTransform>(origin);
    if (cloud && global) {
      render.insert(twin.id, *cloud);
      render.insert(twin.id, PointCloudTransform{global->affine.matrix()});
    } else {
      render.remove<PointCloud>(twin.id);
      render.remove<PointCloudTransform>(twin.id);
    }
  }
}

void init_point_cloud_layouts(ecs::World& render) {
  const std::uint32_t both = render::ShaderStages::Vertex | render::ShaderStages::Fragment;
  render.insert_resource(PointCloudLayouts{render::BindGroupLayout::create(
      render::render_device(render), "point_cloud_points_layout",
      {{0, both, render::StorageBufferBinding{.read_only = true}},
       {1, render::ShaderStages::Vertex, render::UniformBufferBinding{}}})});
}

void prepare_point_cloud_buffers(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  const PointCloudLayouts& layouts = render.resource<PointCloudLayouts>();
  for (auto [entity, cloud, transform] :
       ecs::query<std::tuple<ecs::Entity, PointCloud, PointCloudTransform>>(render).items()) {
    auto gpu = render.get_mut<GpuPointCloud>(entity);
    const auto count = static_cast<std::uint32_t>(cloud.points.size());
    if (!gpu || (cloud.revision != (*gpu)->revision && (*gpu)->capacity < count)) {
      render.insert(entity, create_gpu_point_cloud(device, layouts, cloud, transform));
      continue;
    }
    GpuPointCloud& prepared = **gpu;
    render::write_buffer(device, prepared.transform_buffer, 0, bytes_of(transform));
    if (cloud.revision == prepared.revision) continue;
    if (count) render::write_buffer(device, prepared.points_buffer, 0, std::as_bytes(std::span(cloud.points)));
    prepared.point_count = count;
    prepared.revision = cloud.revision;
  }
  for (ecs::Entity gone : ecs::query<ecs::Entity, ecs::With<GpuPointCloud>, ecs::Without<PointCloud>>(render).entities())
    render.remove<GpuPointCloud>(gone);
}

}  // namespace point_render
