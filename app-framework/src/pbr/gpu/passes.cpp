// The passes of a 3-D view, run by the camera driver inside Core3d for the current view:
//   prepass                    depth and the asked prepass textures (Prepass)
//   copy_deferred_lighting_id  pass ids → the pass-id depth (DeferredPrepass)
//   main_opaque_pass           forward opaque and alpha-mask meshes (MainOpaquePass)
//   skybox_pass                the skybox where nothing was drawn (MainOpaquePass, after)
//   deferred_lighting          the g-buffer lit where the pass id matches (DeferredLighting)
//   main_transparent_pass      blended meshes back to front (MainTransparentPass)
//   tonemapping_pass           an HDR view's main texture tonemapped (Tonemapping)
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

namespace {

/// Whether no environment map lighting `view` is still to be drawn: lit before, the view
/// would show memory no pass has written.
bool environment_maps_drawn(ecs::World& render, ecs::Entity view) {
  // A missing resource and a view without an environment map both count as drawn. A view with a
  // map waits until neither its diffuse nor its specular map is listed, so one unfilled map is
  // enough to hold it back.
  const auto* unfilled = render.get_resource<UnfilledEnvironmentMaps>();
  const auto* env = render.get<ViewEnvironmentMap>(view);
  return !unfilled || !env ||
         !(unfilled->contains(env->light.diffuse_map.id()) || unfilled->contains(env->light.specular_map.id()));
}

}  // namespace

// Gathers what prepare_mesh_view_bind_groups left on the view: the shared group 0 with this view's
// dynamic offsets, and the view's own group 1. Mesh draws and deferred_lighting both come through
// here, so both wait for the environment maps. The skybox and tonemapping passes take group 0
// straight from MeshViewUniforms and do not wait.
std::optional<MeshViewGroups> mesh_view_groups(ecs::World& render, ecs::Entity view) {
  const MeshViewUniforms& view_uniforms = render.resource<MeshViewUniforms>();
  const auto* offsets = render.get<ViewMeshOffsets>(view);
  const auto* array = render.get<ViewBindingArray>(view);
  if (!view_uniforms.group || !offsets || !array || !environment_maps_drawn(render, view)) return std::nullopt;
  return MeshViewGroups{view_uniforms.group, offsets->offsets, array->group};
}

// Binds groups 0 to 2 and leaves group 3, the material, to the caller. Everything is looked up
// before the first set call, so a false return has bound nothing. An entity without an offset was
// not among the instances when prepare_mesh_uniforms last ran.
bool bind_mesh_view_groups(ecs::World& render, RenderPass& pass, ecs::Entity view, ecs::Entity entity) {
  const MeshUniforms& mesh_uniforms = render.resource<MeshUniforms>();
  const std::optional<MeshViewGroups> groups = mesh_view_groups(render, view);
  const auto offset = mesh_uniforms.offsets.find(entity);
  if (!groups || !mesh_uniforms.group || offset == mesh_uniforms.offsets.end()) return false;
  pass.set_bind_group(0, groups->view, groups->offsets);
  pass.set_bind_group(1, groups->binding_array);
  // All meshes share one bind group; the dynamic offset alone picks this entity's MeshUniform, so
  // it must come from the same fill of the buffer as the group.
  pass.set_bind_group(2, mesh_uniforms.group, {offset->second});
  pass.set_vertex_buffer(1, render.resource<MeshPipeline>().zero_vertex_buffer);
  return true;
}

// Resolves entity to instance, instance to mesh, and entity to material, and gives up at the first
// one missing. No draw is recorded on a false return, though the pipeline may already be set when
// the bind groups turn out not to be ready. The registered draw functions count each false as a
// skipped item.
bool draw_mesh_entity(ecs::World& render, RenderPass& pass, ecs::Entity view, ecs::Entity entity,
                      CachedPipelineId id) {
  auto pipeline = pipeline_cache(render).get_pipeline(id);
  const mesh::RenderMeshInstance* instance = render.resource<mesh::RenderMeshInstances>().get(entity);
  const PreparedMaterial* material = render.resource<RenderMeshMaterials>().get(entity);
  if (!pipeline || !instance || !material) return false;
  const mesh::RenderMesh* mesh = render.resource<RenderAssets<mesh::RenderMesh>>().get(instance->mesh);
  if (!mesh) return false;
  pass.set_pipeline(pipeline);
  if (!bind_mesh_view_groups(render, pass, view, entity)) return false;
  pass.set_bind_group(3, material->bind_group);
  mesh->draw(pass, render.resource<mesh::MeshAllocator>());
  return true;
}

namespace {

ecs::Entity current_view(ecs::World& render) { return render.resource<CurrentView>().entity; }

// Runs the registered draw function of each item in the view's phase P, and does nothing when the
// view has no such phase. The caller has already begun the pass by then, so its clears take effect
// even if nothing is drawn.
template <class P>
void draw_binned(ecs::World& render, RenderPass& pass, ecs::Entity view) {
  const auto* phase = render.get<BinnedRenderPhase<P>>(view);
  if (!phase) return;
  const auto& functions = render.resource<DrawFunctions<P, BinnedPhaseItem<P>>>();
  phase->for_each([&](const BinnedPhaseItem<P>& item) {
    functions.get(item.batch_set_key.draw_function)(render, pass, view, item);
  });
}

/// The pipeline of a full-screen pass for the view's key, made on first use.
template <class Pipelines, class Make>
std::shared_ptr<Pipeline> fullscreen_pipeline(ecs::World& render, Pipelines& pipelines, MeshPipelineKey key, Make&& make) {
  // Views with equal keys share one pipeline, so whatever make reads besides its key must be the
  // same for all views. Anything that differs from view to view, such as the target format or the
  // shadow filter, has to come from the key. The result is null until the cache has the pipeline
  // ready, and callers then skip their pass.
  PipelineCache& cache = pipeline_cache(render);
  const CachedPipelineId id = pipelines.pipelines.specialize(key, [&](const MeshPipelineKey& k) {
    return cache.queue_render_pipeline(make(k));
  });
  return cache.get_pipeline(id);
}

MeshPipelineKey key_of(ecs::World& render, ecs::Entity view) {
  const auto* meshes = render.get<ViewMeshes>(view);
  // A view without ViewMeshes gets the default key, and with it the target format that key stands
  // for.
  return meshes ? meshes->key : MeshPipelineKey{};
}

}  // namespace

// Fills depth, the asked colour textures and the g-buffer in a single render pass, so forward and
// deferred meshes are tested against the same depth. A view that asked for no prepass is left
// alone, and main_opaque_pass clears its depth instead.
void prepass(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  if (!textures || !textures->prepass) return;
  // Depth is cleared to 0, the far end here: a larger value is nearer, which is why the skybox
  // tests with GreaterEqual.
  RenderPassDescriptor d{"prepass", {}, DepthAttachment{textures->depth, 0.0f, true}};
  // Absent textures are left out rather than bound as gaps, so the attachment index depends on the
  // view. With only motion vectors asked they are attachment 0; with normals and the g-buffer,
  // normals are 0, the g-buffer 1 and the pass ids 2. Pipelines drawn in this pass must list their
  // targets by the same rule and in the same order.
  for (const auto& target : {textures->normal, textures->motion_vectors, textures->deferred,
                             textures->deferred_lighting_pass_id})
    if (target) d.color_attachments.push_back({target, ClearRgba{}, true});
  RenderPass pass = command_encoder(render).begin_render_pass(std::move(d));
  draw_binned<Opaque3dPrepass>(render, pass, view);
  draw_binned<AlphaMask3dPrepass>(render, pass, view);
  draw_binned<Opaque3dDeferred>(render, pass, view);
  draw_binned<AlphaMask3dDeferred>(render, pass, view);
  pass.end();
}

// Turns the integer pass ids into depth values so that deferred_lighting can pick its pixels with
// the depth test. It has to run after prepass has written the ids and before the lighting reads
// the depth.
void copy_deferred_lighting_id(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  if (!textures || !textures->deferred_lighting_pass_id) return;
  auto& copy = render.resource<CopyDeferredLightingIdPipeline>();
  PipelineCache& cache = pipeline_cache(render);
  // The id is stored as soon as the pipeline is queued, so later calls and other views only ask
  // the cache for it and never queue it twice.
  if (!copy.id) {
    RenderPipelineDescriptor d;
    d.label = "copy deferred lighting id";
    d.layout.bind_group_layouts = {copy.layout};
    d.vertex = fullscreen_vertex_shader();
    d.fragment = ShaderSource{"app_framework/pbr/copy_deferred_lighting_id", "copy_deferred_lighting_id_fragment", {}};
    // Always together with depth writes lets each pixel take its id whatever depth was there. The
    // format must equal that of the id depth texture made in prepare_view_textures and of the
    // deferred lighting pipeline.
    d.depth_stencil = DepthStencilState{TextureFormat::Depth16Unorm, true, CompareFunction::Always};
    copy.id = cache.queue_render_pipeline(std::move(d));
  }
  auto pipeline = cache.get_pipeline(*copy.id);
  if (!pipeline) {
    ++render.resource<PbrRenderStats>().skipped_items;
    return;
  }
  // The group is made anew on each call because it refers to this view's texture, which can differ
  // between views and after a resize.
  auto group = BindGroup::create(render_device(render), "copy deferred lighting id", copy.layout,
                                 {{0, textures->deferred_lighting_pass_id}});
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"copy deferred lighting id", {}, DepthAttachment{textures->deferred_lighting_pass_id_depth, 0.0f, true}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // Three vertices make one triangle that covers the whole target; no vertex buffer is bound.
  pass.draw(3);
  pass.end();
}

// Draws the forward opaque and alpha-mask phases into the main texture, keeping the colour already
// there. The pass is begun even when both phases are empty, because for a view without a prepass
// this is where the depth gets cleared for the skybox and the blended meshes.
void main_opaque_pass(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  if (!textures) return;
  // The target is dereferenced without a check here and in the later passes: an entity with
  // ViewPrepassTextures must still have its ViewTarget. prepare_view_textures only hands out the
  // textures to entities that have one.
  const ViewTarget& target = *render.get<ViewTarget>(view);
  std::optional<float> clear;
  // After a prepass the clear value stays empty and the depth is loaded, since clearing it would
  // throw away what the prepass drew. Without one nothing has written this depth yet, so it starts
  // at 0, the far end.
  if (!textures->prepass) clear = 0.0f;
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"main opaque pass", {{target.main_texture_view(), std::nullopt, true}}, DepthAttachment{textures->depth, clear, true}});
  draw_binned<Opaque3d>(render, pass, view);
  draw_binned<AlphaMask3d>(render, pass, view);
  pass.end();
}

// Draws one triangle over the view behind what is already there. It needs the depth that
// main_opaque_pass leaves, so it must come after that pass, and before the blended meshes so that
// they blend over the sky.
void skybox_pass(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* skybox = render.get<Skybox>(view);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  const auto* offsets = render.get<ViewMeshOffsets>(view);
  const MeshViewUniforms& view_uniforms = render.resource<MeshViewUniforms>();
  if (!skybox || !textures || !offsets || !view_uniforms.group) return;
  const GpuImage* cube = render.resource<RenderAssets<GpuImage>>().get(skybox->image.id());
  // An image still loading or one that is not a six-layer cube gives no skybox. This is not
  // counted as a skipped item; only a pipeline that is not ready is.
  if (!cube || cube->view->layer_count() != 6) return;
  auto& pipelines = render.resource<SkyboxPipelines>();
  const MeshPipeline& mesh_pipeline = render.resource<MeshPipeline>();
  auto pipeline = fullscreen_pipeline(render, pipelines, key_of(render, view), [&](const MeshPipelineKey& k) {
    RenderPipelineDescriptor d;
    d.label = "skybox";
    d.layout.bind_group_layouts = {mesh_pipeline.view_layout, pipelines.layout};
    d.vertex = ShaderSource{"app_framework/pbr/skybox", "skybox_vertex", {}};
    d.fragment = ShaderSource{"app_framework/pbr/skybox", "skybox_fragment", {}};
    d.targets = {{k.view_format(), BlendMode::Replace}};
    // The sky lies at the far end, so GreaterEqual passes only where the depth still holds the
    // cleared 0. It writes no depth, which leaves the buffer unchanged for main_transparent_pass.
    d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, false, CompareFunction::GreaterEqual};
    return d;
  });
  if (!pipeline) {
    ++render.resource<PbrRenderStats>().skipped_items;
    return;
  }
  RenderDevice& device = render_device(render);
  // The block must match the shader's layout byte for byte: a 64-byte matrix and then a 16-byte
  // vector, 80 bytes in all. Only the first component of brightness carries a value; the other
  // three fill the vector up.
  struct SkyboxUniform {
    Eigen::Matrix4f cube_from_world;
    std::array<float, 4> brightness;
  } uniform{Eigen::Matrix4f::Identity(), {skybox->brightness, 0, 0, 0}};
  // The conjugate of a unit quaternion is its inverse, so this takes world directions into the
  // cube's frame. With the skybox turned 90 degrees about y, the cube's +z faces world +x, and
  // looking along world +x samples the cube at +z.
  uniform.cube_from_world.topLeftCorner<3, 3>() = skybox->rotation.conjugate().toRotationMatrix();
  auto buffer = Buffer::create(device, {"skybox", sizeof uniform, BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(&uniform, 1)));
  auto group = BindGroup::create(device, "skybox", pipelines.layout,
                                 {{0, cube->view}, {1, pipelines.sampler}, {2, BufferBinding{buffer}}});
  const ViewTarget& target = *render.get<ViewTarget>(view);
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"skybox", {{target.main_texture_view(), std::nullopt, true}}, DepthAttachment{textures->depth, std::nullopt, true}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, view_uniforms.group, offsets->offsets);
  pass.set_bind_group(1, group);
  pass.draw(3);
  pass.end();
}

// Lights the g-buffer into the main texture with one full-screen triangle. It uses the same groups
// 0 and 1 as the forward meshes, so both see the same lights, settings and environment maps. While
// those groups are missing the pass is left out without being counted as skipped.
void deferred_lighting(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  const std::optional<MeshViewGroups> groups = mesh_view_groups(render, view);
  if (!textures || !textures->deferred || !groups) return;
  auto& pipelines = render.resource<DeferredLightingPipelines>();
  const MeshPipeline& mesh_pipeline = render.resource<MeshPipeline>();
  auto pipeline = fullscreen_pipeline(render, pipelines, key_of(render, view), [&](const MeshPipelineKey& k) {
    RenderPipelineDescriptor d;
    d.label = "deferred lighting";
    d.layout.bind_group_layouts = {mesh_pipeline.view_layout, mesh_pipeline.view_binding_array_layout, pipelines.layout};
    // The four bytes hold the pass id. Only the vertex stage sees it, so it takes effect through
    // the depth at which the triangle is placed.
    d.layout.push_constants = PushConstantRange{ShaderStages::Vertex, 4};
    d.vertex = ShaderSource{"app_framework/pbr/deferred_lighting", "deferred_lighting_vertex", {}};
    // The shadow filter is compiled in as shader constants, so views whose keys name different
    // filters get different pipelines.
    d.fragment = ShaderSource{"app_framework/pbr/deferred_lighting", "deferred_lighting_fragment", {},
                              shadow_filter_constants(k.shadow_filter())};
    d.targets = {{k.view_format(), BlendMode::Replace}};
    // Equal keeps just the pixels whose stored id matches the triangle's depth. Forward meshes
    // carry id 0 and are passed over. This shader and the one that copies the ids must turn an id
    // into exactly the same 16-bit depth, or nothing is lit.
    d.depth_stencil = DepthStencilState{TextureFormat::Depth16Unorm, false, CompareFunction::Equal};
    return d;
  });
  if (!pipeline) {
    ++render.resource<PbrRenderStats>().skipped_items;
    return;
  }
  // The view's depth can be sampled here because the pass attaches the id depth instead; one
  // texture could not be both sampled and written as an attachment in the same pass.
  auto group = BindGroup::create(render_device(render), "deferred lighting", pipelines.layout,
                                 {{0, textures->deferred}, {1, textures->depth}});
  const ViewTarget& target = *render.get<ViewTarget>(view);
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"deferred lighting",
       {{target.main_texture_view(), std::nullopt, true}},
       DepthAttachment{textures->deferred_lighting_pass_id_depth, std::nullopt, true}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, groups->view, groups->offsets);
  pass.set_bind_group(1, groups->binding_array);
  pass.set_bind_group(2, group);
  // This is the id that prepare_mesh_uniforms puts into flags[0] of meshes with a deferred
  // material.
  const std::uint32_t id = default_deferred_lighting_pass_id;
  pass.set_push_constants(0, std::as_bytes(std::span(&id, 1)));
  pass.draw(3);
  pass.end();
}

// Blends over the finished opaque image and sky, tested against the loaded depth. With no items no
// pass is begun, which loses nothing because this pass clears nothing.
void main_transparent_pass(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  const auto* phase = render.get<SortedRenderPhase<Transparent3d>>(view);
  if (!textures || !phase || phase->item_count() == 0) return;
  const ViewTarget& target = *render.get<ViewTarget>(view);
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"main transparent pass",
       {{target.main_texture_view(), std::nullopt, true}},
       DepthAttachment{textures->depth, std::nullopt, true}});
  const auto& functions = render.resource<DrawFunctions<Transparent3d, Transparent3dItem>>();
  // Items are drawn strictly in the phase's order. Blending depends on that order, so they must
  // not be regrouped by pipeline or material here.
  for (const Transparent3dItem& item : phase->items()) functions.get(item.draw_function)(render, pass, view, item);
  pass.end();
}

// Reads the main texture and writes the result to the other texture of the view's pair. A view
// that is not HDR returns at once and keeps its main texture as it is.
void tonemapping_pass(ecs::World& render) {
  const ecs::Entity view = current_view(render);
  const auto* offsets = render.get<ViewMeshOffsets>(view);
  const MeshViewUniforms& view_uniforms = render.resource<MeshViewUniforms>();
  const auto* extracted = render.get<ExtractedView>(view);
  if (!offsets || !view_uniforms.group || !extracted || !extracted->hdr) return;
  auto& pipelines = render.resource<TonemappingPipelines>();
  const MeshPipeline& mesh_pipeline = render.resource<MeshPipeline>();
  auto pipeline = fullscreen_pipeline(render, pipelines, key_of(render, view), [&](const MeshPipelineKey& k) {
    RenderPipelineDescriptor d;
    d.label = "tonemapping";
    d.layout.bind_group_layouts = {mesh_pipeline.view_layout, pipelines.layout};
    d.vertex = fullscreen_vertex_shader();
    d.fragment = ShaderSource{"app_framework/pbr/tonemapping", "tonemapping_fragment", {}};
    d.targets = {{k.view_format(), BlendMode::Replace}};
    return d;
  });
  if (!pipeline) {
    ++render.resource<PbrRenderStats>().skipped_items;
    return;
  }
  // The write is asked for only once the pipeline is ready, so a skipped call leaves the target
  // untouched. It needs the target mutable, unlike the other passes, and gives two textures
  // because a pass cannot sample the one it renders to.
  ViewTarget& target = *render.get_mut<ViewTarget>(view).value();
  const ViewTarget::PostProcessWrite write = target.post_process_write();
  auto group = BindGroup::create(render_device(render), "tonemapping", pipelines.layout,
                                 {{0, write.source}, {1, pipelines.sampler}});
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"tonemapping", {{write.destination, ClearRgba{}, true}}, std::nullopt});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, view_uniforms.group, offsets->offsets);
  pass.set_bind_group(1, group);
  pass.draw(3);
  pass.end();
}

}  // namespace app_framework::pbr
