// For each 3-D view: the mesh entities it sees (render layers, visibility range,
// frustum) and its key (prepare_view_meshes, ManageViews), then in Queue their
// pipelines specialised where the tracker says so, and the items of the view's phases.
#include <set>

#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/frustum.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

namespace {

// Folds what a view's pipelines depend on into one key: target format, camera settings and the
// view's optional components. prepare_view_meshes compares it with the last run's key, so a
// setting that changes a pipeline but sets no bit here would leave old pipelines in use. The view
// must already have a ViewTarget and an ExtractedView, since both are dereferenced without a
// check.
MeshPipelineKey view_key(ecs::World& render, ecs::Entity view, const ExtractedCamera3d& camera) {
  const ViewTarget& target = *render.get<ViewTarget>(view);
  const bool hdr = render.get<ExtractedView>(view)->hdr;
  MeshPipelineKey key = MeshPipelineKey::from_view_format(target.main_texture_format()) |
                        MeshPipelineKey::from_msaa_samples(1);
  // An HDR view leaves tone mapping out of the mesh shader. In any other view the mesh shader
  // tone-maps its own output, and a method other than AcesFitted maps to None.
  if (hdr) key = key | MeshPipelineKey::HDR;
  else key = key | MeshPipelineKey::TONEMAP_IN_SHADER |
             MeshPipelineKey::from_tonemap_method(camera.tonemapping == Tonemapping::AcesFitted ? TonemapMethodKey::AcesFitted
                                                                                                : TonemapMethodKey::None);
  if (camera.dither == DebandDither::Enabled) key = key | MeshPipelineKey::DEBAND_DITHER;
  if (camera.depth_prepass) key = key | MeshPipelineKey::DEPTH_PREPASS;
  if (camera.normal_prepass) key = key | MeshPipelineKey::NORMAL_PREPASS;
  if (camera.motion_vector_prepass) key = key | MeshPipelineKey::MOTION_VECTOR_PREPASS;
  if (camera.deferred_prepass) key = key | MeshPipelineKey::DEFERRED_PREPASS;
  if (view_has_fragment_lists(render, view)) key = key | MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY;
  if (render.has<ViewEnvironmentMap>(view)) key = key | MeshPipelineKey::ENVIRONMENT_MAP;
  if (render.has<DistanceFog>(view)) key = key | MeshPipelineKey::DISTANCE_FOG;
  return key | MeshPipelineKey::from_shadow_filter(shadow_filter_key(render, view));
}

/// The mesh entities `view` sees, in entity order.
std::vector<ecs::Entity> visible_meshes(ecs::World& render, const ExtractedView& view, const ExtractedCamera3d& camera) {
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& meshes = render.resource<RenderAssets<mesh::RenderMesh>>();
  // World to view to clip: the inverse of the camera's placement, followed by its projection.
  const Eigen::Matrix4f clip_from_world = view.clip_from_view * view.world_from_view.inverse().matrix();
  const Eigen::Vector3f eye = view.world_from_view.translation();
  // The view looks along its local −z axis, so the forward direction is the negated third column
  // of its rotation.
  const Frustum frustum =
      Frustum::from_clip_from_world(clip_from_world, eye, -view.world_from_view.linear().col(2), view.far);
  std::vector<ecs::Entity> out;
  for (const auto& [entity, instance] : instances.instances) {
    if (!instance.layers.intersects(camera.layers)) continue;
    const mesh::RenderMesh* mesh = meshes.get(instance.mesh);
    // A mesh that has no render asset yet, or no bounds, gets a default box. That box serves the
    // distance test only, as the frustum test below asks for real bounds. Such an entity therefore
    // stays in the list, and queue_material_meshes can record it as pending.
    const mesh::Aabb aabb = mesh && mesh->aabb ? *mesh->aabb : mesh::Aabb{};
    // The range is measured from the eye to the placed centre of the bounds, not to the nearest
    // point of the mesh.
    if (instance.visibility_range &&
        !instance.visibility_range->contains((instance.world_from_local * aabb.center - eye).norm()))
      continue;
    if (instance.frustum_culling && mesh && mesh->aabb &&
        !frustum.intersects_obb(aabb.center, aabb.half_extents, instance.world_from_local))
      continue;
    out.push_back(entity);
  }
  return out;
}

// Gives the view's phase for P emptied, adding it the first time the view is queued. Without the
// clear, the items of the previous run would be drawn again.
template <class P>
BinnedRenderPhase<P>& fresh_phase(ecs::World& render, ecs::Entity view) {
  if (!render.has<BinnedRenderPhase<P>>(view)) render.insert(view, BinnedRenderPhase<P>{});
  BinnedRenderPhase<P>& phase = *render.get_mut<BinnedRenderPhase<P>>(view).value();
  phase.clear();
  return phase;
}

}  // namespace

// Auto takes the fallback's method. A fallback that is itself Auto is not resolved further and
// counts as not deferred.
bool material_is_deferred(OpaqueRendererMethod method, const DefaultOpaqueRendererMethod& fallback) {
  if (method == OpaqueRendererMethod::Auto) method = fallback.method;
  return method == OpaqueRendererMethod::Deferred;
}

// Must run before queue_material_meshes, which visits just the views that have a ViewMeshes and
// reads key and list from it.
void prepare_view_meshes(ecs::World& render) {
  auto& cache = render.resource<EntityPipelineCache>();
  auto& dirty = render.resource<DirtySpecializations>();
  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<ExtractedCamera3d>, ecs::With<ViewTarget>>(render).entities()) {
    const ExtractedCamera3d camera = *render.get<ExtractedCamera3d>(view);
    const MeshPipelineKey key = view_key(render, view, camera);
    // A new key wipes the view: every pipeline made for it is made again.
    auto last_key = cache.last_view_keys.find(view);
    // A view seen for the first time counts as changed too. For example, switching on a camera's
    // normal_prepass sets one more bit, the keys differ, and queue_material_meshes then clears all
    // the pipelines held for that view.
    if (last_key == cache.last_view_keys.end() || last_key->second != key) dirty.changed_views.insert(view);
    cache.last_view_keys[view] = key;
    render.insert(view, ViewMeshes{key, visible_meshes(render, *render.get<ExtractedView>(view), camera)});
  }
}

// Works view by view in two halves. First it brings the view's cached pipeline ids up to date for
// the stale entities alone, then it refills the phases from the whole visible list. An entity
// without a cache entry is left out of the phases.
void queue_material_meshes(ecs::World& render) {
  auto& cache = render.resource<EntityPipelineCache>();
  auto& dirty = render.resource<DirtySpecializations>();
  auto& pending = render.resource<PendingMeshMaterialQueues>();
  auto& specialized = render.resource<MaterialPipelines>();
  auto& stats = render.resource<PbrRenderStats>();
  const MeshPipeline& mesh_pipeline = render.resource<MeshPipeline>();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& materials = render.resource<RenderMeshMaterials>();
  const auto& meshes = render.resource<RenderAssets<mesh::RenderMesh>>();
  const DefaultOpaqueRendererMethod default_method =
      render.get_resource<DefaultOpaqueRendererMethod>() ? *render.get_resource<DefaultOpaqueRendererMethod>()
                                                         : DefaultOpaqueRendererMethod{};
  PipelineCache& pipelines = pipeline_cache(render);
  // Every phase's registry holds draw_material_mesh, under the same id.
  const DrawFunctionId draw =
      render.resource<DrawFunctions<Opaque3d, BinnedPhaseItem<Opaque3d>>>().id("draw_material_mesh");
  // The counts start again here on each run. render_shadow_maps adds to skipped_items as well, so
  // it has to come later in the frame or its share would be lost.
  stats.queued_items = 0;
  stats.skipped_items = 0;

  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<ExtractedCamera3d>, ecs::With<ViewMeshes>>(render).entities()) {
    const ExtractedCamera3d camera = *render.get<ExtractedCamera3d>(view);
    const ExtractedView extracted = *render.get<ExtractedView>(view);
    const ViewMeshes& view_meshes = *render.get<ViewMeshes>(view);
    const MeshPipelineKey key = view_meshes.key;
    auto& entity_pipelines = cache.views[view];
    if (dirty.is_view_wiped(view)) entity_pipelines.clear();
    // Removed entities are dropped from this view's map here, and the tracker's list is kept until
    // the end because the other views need it too.
    for (ecs::Entity gone : dirty.removed_renderables) entity_pipelines.erase(gone);

    const std::vector<ecs::Entity>& visible = view_meshes.visible;
    std::vector<ecs::Entity> to_specialize = dirty.iter_to_specialize(view, visible);
    // The stale entities the tracker did not list follow, in entity order. A set of the
    // listed ones: a search of the growing list made this quadratic in the view's meshes.
    std::set<ecs::Entity> listed(to_specialize.begin(), to_specialize.end());
    for (ecs::Entity e : visible) {
      const auto cached = entity_pipelines.find(e);
      const mesh::RenderMesh* mesh = meshes.get(instances.get(e)->mesh);
      // Stale means no entry, or an entry made for another vertex layout. If the mesh asset is
      // gone there is no layout to compare, so an existing entry is kept.
      const bool stale = cached == entity_pipelines.end() || (mesh && mesh->layout != cached->second.layout);
      if (stale && listed.insert(e).second) to_specialize.push_back(e);
    }
    for (ecs::Entity entity : to_specialize) {
      const mesh::RenderMeshInstance* instance = instances.get(entity);
      if (!instance) continue;
      const PreparedMaterial* material = materials.get(entity);
      const mesh::RenderMesh* mesh = meshes.get(instance->mesh);
      // The entry is erased as well as recorded as pending. With no entry the entity is not drawn,
      // and it counts as stale on the next run, so it is tried again for as long as it is visible.
      if (!material || !mesh) {
        pending.pending[view].insert(entity);
        entity_pipelines.erase(entity);
        continue;
      }
      const MeshPipelineKey alpha = alpha_mode_pipeline_key(material->alpha_mode);
      // The key holds the material's type and settings, not the material itself, while the builder
      // reads shader and layout from the current one. Materials with equal type and settings must
      // therefore agree in shaders and bind group layout.
      auto make = [&](MeshPipelineKey mesh_key) {
        return specialized.pipelines.specialize(
            {mesh_key, mesh->layout, material->material_type, material->settings}, [&](const MaterialPipelineKey& k) {
              RenderPipelineDescriptor d = mesh_pipeline.specialize(k.mesh, k.layout);
              // The material's own shader, with the defs the mesh pipeline chose.
              const ShaderSource& own = k.mesh.has(MeshPipelineKey::PREPASS) ? material->prepass_fragment : material->fragment;
              d.fragment->module = own.module;
              d.fragment->entry = own.entry;
              // Appended, not assigned, so that the defs picked by the mesh pipeline stay in force
              // beside the material's own.
              d.fragment->defs.insert(d.fragment->defs.end(), own.defs.begin(), own.defs.end());
              // The material's group comes after the mesh pipeline's groups, so its index equals
              // the number of layouts already there. The shader's group number has to match.
              d.layout.bind_group_layouts.push_back(material->layout);
              specialize_fragment_lists(render, k.mesh, d);
              apply_material_settings(d, k.material);
              return pipelines.queue_render_pipeline(std::move(d));
            });
      };
      const bool prepass = key.bits & MeshPipelineKey::ALL_PREPASS_FLAGS;
      EntityPipelines entry;
      entry.layout = mesh->layout;
      const MeshPipelineKey view_and_alpha = key | alpha;
      // Deferred needs all three: an unblended material, a camera with the deferred prepass, and a
      // method that resolves to Deferred.
      entry.deferred = !material->alpha_mode.blended() && camera.deferred_prepass &&
                       material_is_deferred(material->method, default_method);
      // Blended materials never get a prepass pipeline. An opaque forward material under a depth
      // prepass gets two pipelines, one here and one for the main pass.
      if (!material->alpha_mode.blended() && prepass)
        entry.prepass = make(MeshPipelineKey{view_and_alpha.bits} | MeshPipelineKey::PREPASS);
      // A deferred entity has no main pipeline, so p.main must not be used for it. The queueing
      // loop below checks p.deferred first.
      if (!entry.deferred) entry.main = make(view_and_alpha);
      entity_pipelines[entity] = entry;
    }

    auto& opaque = fresh_phase<Opaque3d>(render, view);
    auto& mask = fresh_phase<AlphaMask3d>(render, view);
    auto& opaque_prepass = fresh_phase<Opaque3dPrepass>(render, view);
    auto& mask_prepass = fresh_phase<AlphaMask3dPrepass>(render, view);
    auto& opaque_deferred = fresh_phase<Opaque3dDeferred>(render, view);
    auto& mask_deferred = fresh_phase<AlphaMask3dDeferred>(render, view);
    if (!render.has<SortedRenderPhase<Transparent3d>>(view)) render.insert(view, SortedRenderPhase<Transparent3d>{});
    auto& transparent = *render.get_mut<SortedRenderPhase<Transparent3d>>(view).value();
    transparent.clear();
    // This can be null, which the blended branch tests before using it.
    auto* fragment_lists = fresh_fragment_list_phase(render, view);
    const Eigen::Affine3f view_from_world = extracted.world_from_view.inverse();
    for (ecs::Entity entity : visible) {
      auto found = entity_pipelines.find(entity);
      if (found == entity_pipelines.end()) continue;
      const EntityPipelines& p = found->second;
      const mesh::RenderMeshInstance& instance = *instances.get(entity);
      const PreparedMaterial& material = *materials.get(entity);
      // Entities that share pipeline, material and mesh land in the same bin.
      const MeshBinKey bin{instance.mesh};
      const bool masked = material.alpha_mode.kind == AlphaMode::Kind::Mask;
      if (material.alpha_mode.blended()) {
        const mesh::RenderMesh* mesh = meshes.get(instance.mesh);
        const Eigen::Vector3f center = mesh && mesh->aabb ? mesh->aabb->center : Eigen::Vector3f::Zero();
        // The sort key is the view-space z of the bounds' centre, negative in front of the camera.
        // A centre 5 units ahead has z = −5, and a depth_bias of 1 makes it −4, as if it were 4
        // units away.
        const float z = (view_from_world * (instance.world_from_local * center)).z();
        const Transparent3dItem item{entity, z + material.settings.depth_bias, p.main, draw};
        // Fragment lists take the item if the view has them, the alpha mode uses them and the
        // shader has a variant for them. Otherwise it goes to the sorted phase, so a blended item
        // is queued exactly once.
        const bool listed = fragment_lists && uses_fragment_lists(material.alpha_mode) &&
                            has_fragment_list_variant(material.fragment);
        (listed ? fragment_lists->add(item) : transparent.add(item));
        ++stats.queued_items;
        continue;
      }
      if (p.prepass) {
        const BinnedBatchSetKey set{*p.prepass, draw, material.id};
        if (p.deferred) (masked ? mask_deferred.add(set, bin, entity) : opaque_deferred.add(set, bin, entity));
        else (masked ? mask_prepass.add(set, bin, entity) : opaque_prepass.add(set, bin, entity));
        ++stats.queued_items;
      }
      // Not an else of the prepass branch: a forward entity with a prepass is added to both phases
      // and counts as two queued items.
      if (!p.deferred) {
        const BinnedBatchSetKey set{p.main, draw, material.id};
        (masked ? mask.add(set, bin, entity) : opaque.add(set, bin, entity));
        ++stats.queued_items;
      }
    }
    // Sorting waits until the view's last transparent item has been added.
    transparent.sort();
  }
  stats.mesh_pipeline_specializations = specialized.pipelines.specialization_count();
  // Cleared after the loop over the views, since each view reads the same tracker. Clearing it
  // inside the loop would hide the changes from the views that follow.
  dirty.clear();
}

}  // namespace app_framework::pbr
