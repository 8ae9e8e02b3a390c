// The override pipelines: made from the mesh pipeline at start-up, specialised per view
// and mesh entity where the dirty-specialisation tracker (or a view's new mode) says so.
#include <set>

#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "override_systems.hpp"
#include "tarven_log/log.hpp"

namespace basic_render {

using namespace app_framework;

// Gathers the segmentation and depth pipeline resources into one OverridePipeline, so both must
// exist first: the segmentation one is inserted while its plugin builds, the depth one by
// init_depth_pipeline, which is scheduled ahead of this system.
void init_pipeline(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  OverridePipeline pipeline{render.resource<pbr::MeshPipeline>(), render.resource<OverrideSegmentationPipeline>(),
                            render.resource<OverrideDepthPipeline>(), nullptr, nullptr};
  // Depth mode has nothing of its own to bind, but batched pipelines append their groups after the
  // mode's group, so an empty one holds index 3.
  pipeline.empty_layout = render::BindGroupLayout::create(device, "Empty Bind Group Layout", {});
  pipeline.empty_group = render::BindGroup::create(device, "Empty Bind Group", pipeline.empty_layout, {});
  render.insert_resource(std::move(pipeline));
}

// The mesh pipeline's descriptor is the base and brings groups 0 to 2. The mode adds group 3 and
// sets the outputs, then a batched view adds groups 4 and 5. The pushes must keep this order,
// because a group's index is its position in the list.
render::RenderPipelineDescriptor OverridePipelineSpecializer::specialize(const OverrideMaterialPipelineKey& key,
                                                                         const mesh::MeshVertexLayoutKey& layout) const {
  render::RenderPipelineDescriptor d = pipeline.mesh_pipeline.specialize(pbr::MeshPipelineKey{key.mesh_key}, layout);
  // A double-sided surface shows its back in every mode, as in the main pass.
  pbr::apply_material_settings(d, key.material);
  switch (key.mode) {
    case CameraRenderMode::Segmentation:
      d.layout.bind_group_layouts.push_back(pipeline.segmentation.id_layout);
      d.fragment = pipeline.segmentation.shader;
      // Integer targets cannot be blended, so an id replaces what was there.
      d.targets = {{render::TextureFormat::R32Uint, render::BlendMode::Replace}};
      break;
    case CameraRenderMode::Depth:
      d.layout.bind_group_layouts.push_back(pipeline.empty_layout);
      // Without a fragment stage or target only depth is written, which matches override_pass
      // attaching no colour in this mode.
      d.fragment.reset();
      d.targets.clear();
      break;
    case CameraRenderMode::Color:
    case CameraRenderMode::ColorDepth:
      if (!key.batched) tarven_utils::fault("Only batched cameras draw colour through the override pass");
      if (!material) tarven_utils::fault("A colour override pipeline needs the mesh's material");
      d.layout.bind_group_layouts.push_back(material->layout);
      // Only the module and entry point are swapped; the rest of the mesh pipeline's fragment
      // source stays in force.
      d.fragment->module = material->fragment.module;
      d.fragment->entry = material->fragment.entry;
      d.targets = {{render::TextureFormat::Rgba8Unorm, render::BlendMode::Replace}};
      break;
  }
  if (key.batched) {
    if (!batch) tarven_utils::fault("A batched override pipeline needs the batch layouts");
    d.vertex.module = batch->shader.module;
    d.vertex.entry = batch->shader.entry;
    d.layout.bind_group_layouts.push_back(batch->view_layout);
    d.layout.bind_group_layouts.push_back(batch->mesh_layout);
    d.layout.push_constants = render::PushConstantRange{render::ShaderStages::Vertex, batch_grid_bytes};
  }
  d.label = "Override Pipeline";
  return d;
}

void check_views_need_specialization(ecs::World& render) {
  auto& cache = render.resource<ViewOverrideCache>();
  auto& dirty = render.resource<pbr::DirtySpecializations>();
  for (auto [view, mode] :
       ecs::query<std::tuple<ecs::Entity, CameraRenderMode>, ecs::With<render::ExtractedView>, ecs::With<OverridePass>>(render)
           .items()) {
    if (!drawn_by_override(mode, render.has<ExtractedBatchCamera>(view))) {
      // Forgetting the mode makes the view count as changed once the override draws it again, even
      // in the same mode as before.
      cache.modes.erase(view);
      continue;
    }
    auto found = cache.modes.find(view);
    if (found != cache.modes.end() && found->second == mode) continue;
    cache.modes[view] = mode;
    // The mode is part of the pipeline key, so a view going from Segmentation to Depth needs new
    // pipelines for its entities. An unchanged mode has already left the loop above.
    dirty.changed_views.insert(view);
  }
}

void specialize_phase(ecs::World& render) {
  auto& cache = render.resource<SpecializedOverridePipelineCache>();
  auto& pipelines = render.resource<OverridePipelines>();
  const auto& view_modes = render.resource<ViewOverrideCache>().modes;
  const auto& dirty = render.resource<pbr::DirtySpecializations>();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& meshes = render.resource<render::RenderAssets<mesh::RenderMesh>>();
  const auto& materials = render.resource<pbr::RenderMeshMaterials>();
  OverridePipelineSpecializer specializer{render.resource<OverridePipeline>(), render.get_resource<BatchRenderPipeline>()};
  render::PipelineCache& pipeline_cache = render::pipeline_cache(render);

  std::set<ecs::Entity> seen;
  for (auto [view, mode] :
       ecs::query<std::tuple<ecs::Entity, CameraRenderMode>, ecs::With<OverridePass>, ecs::With<render::ExtractedView>>(render)
           .items()) {
    seen.insert(view);
    const bool batched = render.has<ExtractedBatchCamera>(view);
    if (!drawn_by_override(mode, batched)) {
      cache.views.erase(view);
      continue;
    }
    const auto* view_meshes = render.get<pbr::ViewMeshes>(view);
    // A view skipped here keeps the pipelines it had, since it is already in `seen` and escapes
    // the clean-up at the end.
    if (!render.has<OverridePhase>(view) || !view_modes.contains(view) || !view_meshes) continue;
    auto& entry = cache.views[view];
    if (dirty.is_view_wiped(view)) entry.clear();
    else
      for (ecs::Entity gone : dirty.removed_renderables) entry.erase(gone);

    // The tracker's entities, and any visible one without a pipeline yet (one that came
    // into view, say).
    std::vector<ecs::Entity> to_specialize = dirty.iter_to_specialize(view, view_meshes->visible);
    // `entry` is not filled until the next loop, so an entity can be listed twice; both rounds
    // build the same key and store the same result.
    for (ecs::Entity e : view_meshes->visible)
      if (!entry.contains(e)) to_specialize.push_back(e);
    for (ecs::Entity entity : to_specialize) {
      const mesh::RenderMeshInstance* instance = instances.get(entity);
      const mesh::RenderMesh* mesh = instance ? meshes.get(instance->mesh) : nullptr;
      const pbr::PreparedMaterial* material = materials.get(entity);
      if (!mesh || !material) {
        // Erasing keeps queue_phase from drawing with an outdated pipeline. A visible entity
        // without an entry is picked up again next frame, so one whose mesh or material arrives
        // late needs no extra signal.
        entry.erase(entity);
        continue;
      }
      // The key holds the material's type and settings, not the material itself. Materials equal
      // in both share one pipeline, so they must also agree on bind group layout and fragment
      // shader.
      const OverrideMaterialPipelineKey key{material->material_type, material->settings,
                                            (view_meshes->key | pbr::alpha_mode_pipeline_key(material->alpha_mode)).bits,
                                            mode, batched};
      const render::CachedPipelineId id =
          pipelines.pipelines.specialize(pipeline_cache, {mesh->layout, key}, [&](const auto& k) {
            ++pipelines.specializations;
            // The colour modes read the layout and shader through this pointer, so it has to be
            // set before specialize runs.
            specializer.material = material;
            return specializer.specialize(k.second, k.first);
          });
      if (const auto error = pipeline_cache.error(id)) {
        TARVEN_LOG_ERROR("basic_render", "{}", error->message());
        // The entity stays undrawn and, while visible, is tried and logged again on the next
        // frame.
        entry.erase(entity);
        continue;
      }
      entry[entity] = id;
    }
  }
  // Drops the views that no longer match the query, such as despawned cameras.
  for (auto it = cache.views.begin(); it != cache.views.end();)
    it = seen.contains(it->first) ? std::next(it) : cache.views.erase(it);
}

}  // namespace basic_render
