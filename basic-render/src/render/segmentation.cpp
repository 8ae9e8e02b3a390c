/*
 * Draws the segmentation ids of tagged entities. Each frame the ids are written into one dynamic
 * uniform buffer, each entity keeps the offset of its own, and a bind group is made over the
 * buffer. The draw command then binds that group at the entity's offset, so one group serves all
 * the items.
 */
#include "basic_render/segmentation.hpp"

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "basic_render/overrides.hpp"
#include "draw_override_item.hpp"

namespace basic_render {

using namespace app_framework;

namespace {

/// Each tagged render entity's id at the next slot; an entity that lost its tag loses
/// its offset, so that it is no longer drawn.
void prepare_segmentation_uniforms(ecs::World& render) {
  SegmentationBuffer& buffer = render.resource<SegmentationBuffer>();
  // The slots are handed out afresh each frame, so an offset is valid only together with this
  // frame's buffer contents.
  buffer.ids.clear();
  for (auto [entity, tag] : ecs::query<std::tuple<ecs::Entity, SegmentationTag>>(render).items())
    render.insert(entity, SegmentationOffset{buffer.ids.push(segmentation_id(tag))});
  for (ecs::Entity untagged :
       ecs::query<ecs::Entity, ecs::With<SegmentationOffset>, ecs::Without<SegmentationTag>>(render).entities())
    render.remove<SegmentationOffset>(untagged);
  // The pushes only collect ids; this upload has to follow the last of them.
  buffer.ids.write_buffer(render::render_device(render));
}

void prepare_segmentation_bindgroup(ecs::World& render) {
  const SegmentationBuffer& buffer = render.resource<SegmentationBuffer>();
  // With no buffer there is nothing to bind, and until a first group exists draw_segmentation
  // skips its items.
  if (!buffer.ids.buffer()) return;
  // The binding covers a single 32-bit id, and the dynamic offset moves that window. With slots
  // aligned to 256 bytes, the third id pushed is read at offset 512.
  render.insert_resource(SegmentationBindGroup{render::BindGroup::create(
      render::render_device(render), "Segmentation Uniform", render.resource<OverrideSegmentationPipeline>().id_layout,
      {{0, buffer.ids.binding(sizeof(std::uint32_t))}})});
}

/// Draws nothing of an untagged entity: it writes neither an id nor depth.
void draw_segmentation(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item) {
  const auto* offset = render.get<SegmentationOffset>(item.entity);
  const auto* group = render.get_resource<SegmentationBindGroup>();
  // Both are checked before the shared draw, because the pipeline cannot be used without group 3.
  if (!offset || !group) return count_waiting(render);
  draw_override_item(render, pass, view, item,
                     [&](render::RenderPass& p) { p.set_bind_group(3, group->group, {offset->offset}); });
}

}  // namespace

render::DrawFunctionId segmentation_draw_function(ecs::World& render) {
  return registered_draw_function(render, &OverrideDrawCommands::segmentation, "DrawSegmentation");
}

void SegmentationPlugin::build(app::App& app) {
  app.add_plugins(render::ExtractComponentPlugin<SegmentationTag>{});
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  render::RenderDevice& device = render::render_device(render);
  render.insert_resource(SegmentationBuffer{render::DynamicUniformBuffer(device, "")});
  // Inserted while the plugin builds, so it is there when init_pipeline reads it at start-up. The
  // layout declares one dynamic offset, and draw_segmentation passes exactly one.
  render.insert_resource(OverrideSegmentationPipeline{
      render::BindGroupLayout::create(
          device, "id_layout", {{0, render::ShaderStages::Fragment, render::UniformBufferBinding{.has_dynamic_offset = true}}}),
      render::ShaderSource{"basic_render/render/segmentation", "fragment", {}}});
  render.init_resource<OverrideDrawCommands>().segmentation =
      render.init_resource<OverrideDrawFunctions>().add("DrawSegmentation", &draw_segmentation);
  app::Schedule& frame = sub->schedule(render::Render);
  frame.add_systems(app::system("basic_render::prepare_segmentation_uniforms", &prepare_segmentation_uniforms)
                        .in_set(std::string(render::RenderSet::PrepareResources)));
  // Runs in a later set than the uniforms, because the group refers to the buffer written there.
  frame.add_systems(app::system("basic_render::prepare_segmentation_bindgroup", &prepare_segmentation_bindgroup)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups)));
}

}  // namespace basic_render
