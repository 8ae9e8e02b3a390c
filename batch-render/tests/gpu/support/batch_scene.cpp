/*
 * Builds unlit test scenes for the batch, runs frames until its pipelines are compiled and copies
 * its outputs back to the CPU. Scenes and read-back requests go into the app's own world, while
 * pipelines and GPU textures are looked up in the render world. A test adds the plug-ins, spawns
 * its meshes and cameras and updates once so that the outputs exist; only then can
 * read_back_buffers size its buffers, and render_batch runs the frames that fill them.
 */
#include "support/batch_scene.hpp"

#include <chrono>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/transform/propagate.hpp"
#include "basic_render/depth.hpp"
#include "basic_render/overrides.hpp"

namespace batch_render_test {

using namespace app_framework;
using namespace batch_render;

void add_batch_plugins(app::App& app) {
  app.add_plugins(transform::TransformPlugin{});
  app.add_plugins(pbr::PbrPlugin{});
  app.add_plugins(BatchRenderPlugin{});
  app.world().resource<pbr::AmbientLight>().brightness = 0.0f;
}

ecs::Entity spawn_unlit(app::App& app, mesh::Mesh m, const Eigen::Vector3f& color, transform::Transform pose,
                        BatchableMesh marker) {
  pbr::StandardMaterial material = pbr::StandardMaterial::from_color({color.x(), color.y(), color.z(), 1.0f});
  // Unlit, the material's colour reaches the output without shading, so tests can compare exact
  // values such as 1.0 for red.
  material.unlit = true;
  auto mesh_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(std::move(m));
  auto material_handle = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(std::move(material));
  return app.world().spawn(mesh::Mesh3d{mesh_handle}, pbr::MeshMaterial3d<pbr::StandardMaterial>{material_handle},
                           pose, marker);
}

// Buffer i belongs to image i, at 4 bytes a channel: a segmentation image of 128 × 128 with one
// channel takes 65536 bytes. With no images the list is empty.
std::vector<std::shared_ptr<render::Buffer>> read_back_buffers(app::App& app) {
  render::RenderDevice& device = render::render_device(render::render_app(app).world());
  std::vector<std::shared_ptr<render::Buffer>> buffers;
  for (const BatchRenderImage& image : app.world().resource<BatchRenderOutputs>().images)
    buffers.push_back(render::Buffer::create(
        device, {"read back", std::uint64_t{channel_count(image.product)} * image.width * image.height * 4,
                 render::BufferUsage::Storage | render::BufferUsage::CopySrc}));
  app.world().insert_resource(CpuReadBack{true});
  app.world().insert_resource(ComputeReadbackBuffers{buffers});
  return buffers;
}

std::vector<std::uint8_t> read_texels(app::App& app, const asset::Handle<image::Image>& image) {
  ecs::World& render = render::render_app(app).world();
  const render::GpuImage* gpu = render.resource<render::RenderAssets<render::GpuImage>>().get(image.id());
  if (!gpu) return {};
  const auto bytes = render::read_texture(render::render_device(render), gpu->texture);
  std::vector<std::uint8_t> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

namespace {

bool pipelines_ready(ecs::World& render) {
  const render::PipelineCache& cache = render::pipeline_cache(render);
  // Anything but Ready counts as waiting, so a pipeline that never gets there ends in
  // render_batch's one-minute limit.
  const auto ready = [&](render::CachedPipelineId id) { return cache.status(id) == render::PipelineStatus::Ready; };
  const auto& views = render.resource<basic_render::SpecializedOverridePipelineCache>().views;
  // Without this, the loops below would find nothing to wait for while no view is prepared yet,
  // and report ready.
  if (views.empty()) return false;
  for (const auto& [view, entities] : views)
    for (const auto& [entity, id] : entities)
      if (!ready(id)) return false;
  for (const auto& [view, id] : render.resource<basic_render::OverrideDepthPipelineIds>().views)
    if (!ready(id)) return false;
  for (const auto& [product, id] : render.resource<LinearizationPipeline>().pipelines)
    if (!ready(id)) return false;
  return true;
}

}  // namespace

bool render_batch(app::App& app) {
  ecs::World& render = render::render_app(app).world();
  for (int i = 0; i < 3; ++i) app.update();
  const auto start = std::chrono::steady_clock::now();
  while (!pipelines_ready(render)) {
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return false;
    app.update();
  }
  app.update();
  app.update();
  // Asked again because the last two frames may have brought new pipelines; the answer can then be
  // false without a timeout.
  return pipelines_ready(render);
}

}  // namespace batch_render_test
