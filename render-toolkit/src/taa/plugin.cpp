/*
 * Wires TAA into the app: settings extraction, pipeline creation at render startup, the per-frame
 * prepare systems and the pass itself. How much is registered depends on what exists when build
 * runs. Without a render sub-app only the frame counter is added, and without a render device only
 * extraction joins it. The component's reflection is registered at load, independently of the
 * plug-in.
 */
#include "app_framework/app/frame_count.hpp"
#include "app_framework/reflect/type_registry.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "taa_systems.hpp"

namespace render_toolkit::taa {

using namespace app_framework;

void TemporalAntiAliasPlugin::build(app::App& app) {
  app::add_plugin_if_not(app, app::FrameCountPlugin{});
  app::SubApp* render = app.find_sub_app(render::RenderApp);
  if (!render) return;
  app::add_plugin_if_not(app, render::ExtractComponentPlugin<render::Msaa>{});
  render->schedule(render::ExtractSchedule)
      .add_systems(app::system("render_toolkit::taa::extract_taa_settings", &extract_taa_settings));
  // The systems below need a device: init_taa_pipeline fetches it at startup, and the prepare
  // systems and the pass use what it creates.
  if (!render::find_render_device(render->world())) return;
  // The TaaPipeline resource has to exist before the first frame, since prepare_taa_pipelines and
  // taa fetch it without a check.
  render->schedule(render::RenderStartup)
      .add_systems(app::system("render_toolkit::taa::init_taa_pipeline", &init_taa_pipeline));
  app::Schedule& frame = render->schedule(render::Render);
  frame.add_systems(app::system("render_toolkit::taa::prepare_taa_jitter", &prepare_taa_jitter)
                        .in_set(std::string(render::RenderSet::ManageViews)));
  frame.add_systems(app::system("render_toolkit::taa::prepare_taa_history_textures", &prepare_taa_history_textures)
                        .in_set(std::string(render::RenderSet::PrepareResources)));
  // After the history, which restarts the view (a reset) when its read texture holds none.
  frame.add_systems(app::system("render_toolkit::taa::prepare_taa_pipelines", &prepare_taa_pipelines)
                        .in_set(std::string(render::RenderSet::PrepareResources))
                        .after("render_toolkit::taa::prepare_taa_history_textures"));
  render->schedule(render::Core3d)
      .add_systems(app::system("render_toolkit::taa::taa", &taa).in_set(std::string(render::Core3dSet::EarlyPostProcess)));
}

}  // namespace render_toolkit::taa

APP_FRAMEWORK_REFLECT_AT_LOAD(render_toolkit::taa::TemporalAntiAliasing, register_component);
