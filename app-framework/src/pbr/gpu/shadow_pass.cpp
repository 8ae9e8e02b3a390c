// The shadow passes (RenderSet::Render, before the cameras' passes): for each light view
// of the frame, the depth of the shadow casters on the light's layers whose bounds may
// reach its clip volume, cleared to 0 (far, reversed depth).
#include <algorithm>
#include <array>

#include "app_framework/app/app.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

namespace {

RenderPipelineDescriptor shadow_pipeline(const MeshPipeline& mesh_pipeline, const mesh::MeshVertexLayoutKey& layout) {
  RenderPipelineDescriptor d;
  d.label = "shadow";
  d.layout.bind_group_layouts = {mesh_pipeline.mesh_layout};
  d.layout.push_constants = PushConstantRange{ShaderStages::Vertex, sizeof(Eigen::Matrix4f)};
  d.vertex = ShaderSource{"app_framework/pbr/shadow", "shadow_vertex", {}};
  d.vertex_buffers = {{layout.stride(),
                       VertexStepMode::Vertex,
                       {{VertexFormat::Float32x3, layout.offset(mesh::VertexAttribute::Position), 0}}}};
  // Both faces: a one-sided plane casts from either side.
  d.primitive.cull_mode = CullMode::None;
  d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, true, CompareFunction::GreaterEqual};
  return d;
}

/// Whether a box (local bounds placed by world_from_local) lies wholly outside one plane of
/// the clip volume −w ≤ x, y ≤ w, 0 ≤ z ≤ w: planes are linear in clip space, so the test
/// holds for orthographic and perspective light views alike.
bool outside_clip_volume(const Eigen::Matrix4f& clip_from_world, const mesh::Aabb& aabb,
                         const Eigen::Affine3f& world_from_local) {
  std::array<Eigen::Vector4f, 8> corners;
  for (int i = 0; i < 8; ++i) {
    const Eigen::Vector3f sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    corners[i] = clip_from_world * (world_from_local * (aabb.center + sign.cwiseProduct(aabb.half_extents))).homogeneous();
  }
  auto all = [&](auto outside) { return std::all_of(corners.begin(), corners.end(), outside); };
  return all([](const Eigen::Vector4f& c) { return c.x() > c.w(); }) ||
         all([](const Eigen::Vector4f& c) { return c.x() < -c.w(); }) ||
         all([](const Eigen::Vector4f& c) { return c.y() > c.w(); }) ||
         all([](const Eigen::Vector4f& c) { return c.y() < -c.w(); }) ||
         all([](const Eigen::Vector4f& c) { return c.z() > c.w(); }) ||
         all([](const Eigen::Vector4f& c) { return c.z() < 0.0f; });
}

}  // namespace

void render_shadow_maps(ecs::World& render) {
  ShadowMaps& maps = render.resource<ShadowMaps>();
  maps.casters_skipped = false;
  if (maps.passes.empty()) return;
  auto& pipelines = render.resource<ShadowPipelines>();
  const MeshPipeline& mesh_pipeline = render.resource<MeshPipeline>();
  const MeshUniforms& uniforms = render.resource<MeshUniforms>();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& meshes = render.resource<RenderAssets<mesh::RenderMesh>>();
  const auto& allocator = render.resource<mesh::MeshAllocator>();
  auto& stats = render.resource<PbrRenderStats>();
  PipelineCache& cache = pipeline_cache(render);
  for (const ShadowPassView& view : maps.passes) {
    RenderPass pass = command_encoder(render).begin_render_pass({"shadow", {}, DepthAttachment{view.target, 0.0f, true}});
    for (const auto& [entity, instance] : instances.instances) {
      if (!instance.shadow_caster || !instance.layers.intersects(view.layers)) continue;
      const mesh::RenderMesh* mesh = meshes.get(instance.mesh);
      const auto offset = uniforms.offsets.find(entity);
      if (!mesh || mesh->topology != mesh::MeshTopology::TriangleList ||
          !mesh->layout.has(mesh::VertexAttribute::Position) || offset == uniforms.offsets.end() || !uniforms.group)
        continue;
      if (mesh->aabb && outside_clip_volume(view.clip_from_world, *mesh->aabb, instance.world_from_local)) continue;
      const CachedPipelineId id = pipelines.pipelines.specialize(mesh->layout, [&](const mesh::MeshVertexLayoutKey& k) {
        return cache.queue_render_pipeline(shadow_pipeline(mesh_pipeline, k));
      });
      auto pipeline = cache.get_pipeline(id);
      if (!pipeline) {
        ++stats.skipped_items;
        // One that failed stays failed: the maps are whole without it.
        if (cache.status(id) != PipelineStatus::Failed) maps.casters_skipped = true;
        continue;
      }
      pass.set_pipeline(pipeline);
      pass.set_push_constants(0, std::as_bytes(std::span(view.clip_from_world.data(), 16)));
      pass.set_bind_group(0, uniforms.group, {offset->second});
      mesh->draw(pass, allocator);
    }
    pass.end();
  }
}

bool shadow_maps_hold_every_caster(const ecs::World& render) {
  const auto* maps = render.get_resource<ShadowMaps>();
  return !maps || !maps->casters_skipped;
}

void build_gpu_shadows(app::App& app) {
  app::SubApp& sub = render_app(app);
  ecs::World& render = sub.world();
  RenderDevice& device = render_device(render);
  SamplerDescriptor sampler;
  sampler.label = "shadow comparison";
  sampler.mag_filter = sampler.min_filter = FilterMode::Linear;
  sampler.compare = CompareFunction::GreaterEqual;  // lit where the point is at least as near as the map
  ShadowMaps maps;
  maps.sampler = Sampler::create(device, sampler);
  render.insert_resource(std::move(maps));
  render.init_resource<ShadowPipelines>();
  render.init_resource<ExtractedShadowSettings>();
  sub.schedule(ExtractSchedule).add_systems(app::system("extract_shadows", &extract_shadows).after("extract_pbr"));
  app::Schedule& schedule = sub.schedule(Render);
  schedule.add_systems(app::system("prepare_shadows", &prepare_shadows).in_set(std::string(RenderSet::PrepareResources)));
  schedule.add_systems(
      app::system("render_shadow_maps", &render_shadow_maps).in_set(std::string(RenderSet::Render)).before("drive_cameras"));
}

}  // namespace app_framework::pbr
