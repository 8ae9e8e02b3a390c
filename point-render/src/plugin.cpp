#include "point_render/plugin.hpp"

#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "draw.hpp"
#include "gpu_systems.hpp"
#include "point_render/default_pipeline.hpp"

namespace point_render {

using namespace app_framework;

void PointCloudCorePlugin::build(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub || !render::find_render_device(sub->world())) return;
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("point_render::extract_point_clouds", &extract_point_clouds));
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("point_render::init_point_cloud_layouts", &init_point_cloud_layouts));
  sub->schedule(render::Render)
      .add_systems(app::system("point_render::prepare_point_cloud_buffers", &prepare_point_cloud_buffers)
                       .in_set(std::string(render::RenderSet::PrepareResources)));
}

void DefaultPointCloudRenderPlugin::build(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  render.insert_resource(PointCloudDrawFunction{
      render.init_resource<render::DrawFunctions<render::Transparent3d, render::Transparent3dItem>>().add(
          "draw_point_cloud", &draw_point_cloud)});
  render.init_resource<PointCloudPipelines>();
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("point_render::init_default_point_cloud_pipeline", &init_default_point_cloud_pipeline)
                       .after("point_render::init_point_cloud_layouts"));
  // After the PBR queue, which empties and sorts the transparent phase.
  sub->schedule(render::Render)
      .add_systems(app::system("point_render::queue_default_point_clouds", &queue_default_point_clouds)
                       .in_set(std::string(render::RenderSet::Queue))
                       .after("queue_material_meshes"));
}

app::PluginGroupBuilder PointCloudRenderPlugin::build() const {
  app::PluginGroupBuilder group;
  group.add(PointCloudCorePlugin{}).add(DefaultPointCloudRenderPlugin{});
  return group;
}

}  // namespace point_render
