// The 3-D cameras' extraction, which needs the cameras' views (made only with a device).
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"

namespace app_framework::render {

namespace {

void extract_cameras_3d(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  for (auto [origin, twin, camera_3d] : ecs::query<std::tuple<ecs::Entity, RenderEntity, Camera3d>>(main).items()) {
    if (!render.is_alive(twin.id)) continue;
    auto camera = render.get_mut<ExtractedCamera>(twin.id);
    if (!camera) {
      render.remove<ExtractedCamera3d>(twin.id);
      continue;
    }
    if ((*camera)->schedule == CameraRenderSchedule) (*camera)->schedule = std::string(Core3d);
    ExtractedCamera3d settings;
    if (const auto* t = main.get<Tonemapping>(origin)) settings.tonemapping = *t;
    if (const auto* d = main.get<DebandDither>(origin)) settings.dither = *d;
    settings.exposure = (main.get<Exposure>(origin) ? *main.get<Exposure>(origin) : Exposure{}).exposure();
    settings.depth_prepass = main.has<DepthPrepass>(origin);
    settings.normal_prepass = main.has<NormalPrepass>(origin);
    settings.motion_vector_prepass = main.has<MotionVectorPrepass>(origin);
    settings.deferred_prepass = main.has<DeferredPrepass>(origin);
    settings.double_buffered_depth = main.has<DepthPrepassDoubleBuffer>(origin);
    if (const auto* layers = main.get<RenderLayers>(origin)) settings.layers = *layers;
    settings.depth_texture_usages = camera_3d.depth_texture_usages;
    render.insert(twin.id, settings);
  }
}

}  // namespace

void build_gpu_core_3d(app::App& app) {
  app::SubApp& render = render_app(app);
  if (!find_render_device(render.world())) return;
  render.schedule(ExtractSchedule)
      .add_systems(app::system("extract_cameras_3d", &extract_cameras_3d).after("extract_cameras"));
}

}  // namespace app_framework::render
