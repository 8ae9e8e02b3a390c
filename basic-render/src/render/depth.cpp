/*
 * Provides the depth side of the override: the draw command for Depth mode and the fullscreen pass
 * that turns a view's depth texture into its depth image. At start-up the layouts and sampler are
 * created; each frame the views that convert depth are mapped to one shared pipeline. After its
 * own draws, override_pass calls convert_override_depth, which looks up that mapping and reports
 * whether the image was written.
 */
#include "basic_render/depth.hpp"

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "draw_override_item.hpp"

namespace basic_render {

using namespace app_framework;

namespace {

void init_depth_pipeline(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  const std::uint32_t fragment = render::ShaderStages::Fragment;
  // init_pipeline later takes this resource into OverridePipeline, where convert_override_depth
  // reads the layout and sampler.
  render.insert_resource(OverrideDepthPipeline{
      render::BindGroupLayout::create(device, "depth_texture_layout",
                                      {{0, fragment, render::SampledTextureBinding{}}, {1, fragment, render::SamplerBinding{}}}),
      render.resource<render::ViewUniforms>().layout, render::Sampler::create(device, {})});
}

void prepare_override_depth_pipelines(ecs::World& render) {
  auto& ids = render.resource<OverrideDepthPipelineIds>();
  // Rebuilt each frame, so a view that leaves a depth mode loses its id and is no longer
  // converted.
  ids.views.clear();
  for (auto [view, mode] :
       ecs::query<std::tuple<ecs::Entity, CameraRenderMode>, ecs::With<OverridePass>, ecs::With<render::ExtractedView>>(render)
           .items()) {
    if (!converts_depth(mode)) continue;
    // The descriptor does not depend on the view, so the pipeline is queued once, at the first
    // view that needs it. Three such views all map to the same id.
    if (!ids.pipeline)
      ids.pipeline = render::pipeline_cache(render).queue_render_pipeline(render.resource<OverrideDepthPipeline>().specialize());
    ids.views[view] = *ids.pipeline;
  }
}

void draw_depth(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item) {
  const auto& empty = render.resource<OverridePipeline>().empty_group;
  // The Depth pipeline's layout has the empty layout at index 3, and this binds the matching
  // group.
  draw_override_item(render, pass, view, item, [&](render::RenderPass& p) { p.set_bind_group(3, empty); });
}

}  // namespace

render::RenderPipelineDescriptor OverrideDepthPipeline::specialize() const {
  render::RenderPipelineDescriptor d;
  d.label = "Override Depth Conversion Pipeline";
  // The positions are the group indices convert_override_depth binds: 0 for the view, 1 for the
  // depth texture and sampler.
  d.layout.bind_group_layouts = {view_layout, depth_texture_layout};
  d.vertex = render::fullscreen_vertex_shader();
  d.fragment = render::ShaderSource{"basic_render/render/depth", "fragment", {}};
  d.targets = {{render::TextureFormat::R32Float, render::BlendMode::Replace}};
  return d;
}

render::DrawFunctionId depth_draw_function(ecs::World& render) {
  return registered_draw_function(render, &OverrideDrawCommands::depth, "DrawDepth");
}

// Must run after the pass that wrote the depth has ended, because the texture cannot be attached
// for writing and sampled in the same pass. Each missing input returns false before a pass is
// begun, leaving the image untouched, and the caller then does not count the view's images as
// drawn.
bool convert_override_depth(ecs::World& render, ecs::Entity view) {
  const auto& ids = render.resource<OverrideDepthPipelineIds>().views;
  const auto id = ids.find(view);
  const auto* pass = render.get<OverridePass>(view);
  const auto* depth = render.get<OverrideDepthTexture>(view);
  const auto* offset = render.get<render::ViewUniformOffset>(view);
  const auto& view_uniforms = render.resource<render::ViewUniforms>();
  if (id == ids.end() || !pass || !depth || !offset || !view_uniforms.bind_group || !pass->depth_image) return false;
  const render::GpuImage* image = render.resource<render::RenderAssets<render::GpuImage>>().get(pass->depth_image->id());
  auto pipeline = render::pipeline_cache(render).get_pipeline(id->second);
  if (!image || !pipeline) return false;
  const OverrideDepthPipeline& layouts = render.resource<OverridePipeline>().depth;
  // Made anew on each call, since the view's depth texture may be a different one from frame to
  // frame.
  auto group = render::BindGroup::create(render::render_device(render), "Override Depth BindGroup",
                                         layouts.depth_texture_layout,
                                         {{0, depth->texture.default_view}, {1, layouts.sampler}});
  render::RenderPass recorded = render::command_encoder(render).begin_render_pass(
      {"Override Depth Pass", {{image->view, render::ClearRgba{}, true}}, std::nullopt});
  recorded.set_pipeline(pipeline);
  // One dynamic offset for each of the two dynamic bindings in the view group, the current view's
  // first.
  recorded.set_bind_group(0, view_uniforms.bind_group, {offset->view, offset->previous});
  recorded.set_bind_group(1, group);
  // Three vertices make the single triangle that covers the whole target.
  recorded.draw(3);
  recorded.end();
  return true;
}

void DepthPlugin::build(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  // Stores the id that depth_draw_function hands to queue_phase; without it that lookup faults.
  render.init_resource<OverrideDrawCommands>().depth =
      render.init_resource<OverrideDrawFunctions>().add("DrawDepth", &draw_depth);
  render.init_resource<OverrideDepthPipelineIds>();
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("basic_render::init_depth_pipeline", &init_depth_pipeline));
  sub->schedule(render::Render)
      .add_systems(app::system("basic_render::prepare_override_depth_pipelines", &prepare_override_depth_pipelines)
                       .in_set(std::string(render::RenderSet::PrepareMeshes)));
}

}  // namespace basic_render
