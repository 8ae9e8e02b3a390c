/*
 * Assembles the whole application from its settings and runs it. The settings are translated into
 * the engine group and the multibody group, rendering extensions are added around them, and the
 * delegate gets a last chance to configure the app before it becomes a resource. The order matters
 * because run consumes its own members: the setup scene and the delegate are moved into the app
 * along the way.
 */
#include "tarvenapp/app/tarven_app.hpp"

#include "app_framework/app/schedule_runner.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/app/app_systems.hpp"
#include "tarvenapp/app/engine_plugins.hpp"
#include "tarvenapp/app/process_logging.hpp"
#include "tarvenapp/multibody_plugins.hpp"

namespace tarvenapp::app {

namespace af = app_framework;

namespace {

/// The editor and its panels, for an app with a window; the layout goes with the flag it
/// was handed with.
ui::MultibodyGuiPlugins gui_plugins(const AppSettings& settings) {
  ui::MultibodyGuiPlugins gui;
  if (settings.layout) {
    gui.layout = settings.layout->first;
    // The options handed over beside the layout replace those the layout carries itself.
    gui.layout->options = settings.layout->second;
  }
  gui.editor.show_toolbar = settings.editor_toolbar;
  // Either flag is enough to start in Playing.
  gui.editor.play_state = settings.force_play || settings.play ? velkora_editor::editor::PlayState::Playing
                                                               : velkora_editor::editor::PlayState::Editor;
  gui.editor.debug = settings.editor_debug;
  return gui;
}

MultibodyPlugins multibody_plugins(const AppSettings& settings) {
  MultibodyPlugins group;
  // Left unset in headless runs, so the group gets no editor settings.
  if (!settings.headless) group.gui = gui_plugins(settings);
  group.disable_native_drop = settings.disable_native_drop;
  group.headless = settings.headless;
  group.hud = settings.hud;
  group.phys_drag = settings.phys_drag;
  group.panic_analyzer = settings.panic_analyzer;
  group.selection = settings.selection;
  group.perfvis = settings.perfvis;
  group.buffer_export = settings.buffer_export;
  group.batch_render = settings.batch_render;
  return group;
}

}  // namespace

void TarvenApp::run() && {
  if (!delegate) tarven_utils::fault("TarvenApp::run needs a delegate");
  // Comes before the app is built, so messages from plug-in construction already find the logger
  // set up.
  initialize_process_logging(settings.log_level);
  af::app::App app;
  app.insert_resource(af::render::DefaultOpaqueRendererMethod{af::render::OpaqueRendererMethod::Deferred});
  app.add_plugins(engine_plugins(settings));
  // The GUI settings: with its own camera the app names the primary context itself.
  af::gui::GuiPlugin gui;
  // Read before setup_scene is moved into the world below. If both sides made a primary context
  // there would be two, so exactly one of them is put in charge.
  gui.auto_create_primary_context = !settings.setup_scene.gui_camera;
  af::app::add_plugin_if_not(app, std::move(gui));
  app.add_plugins(multibody_plugins(settings));
  app.add_plugins(render_toolkit::simple_env::SimpleEnvPlugin{});
  app.add_plugins(render_toolkit::env_prefilter::EnvPrefilterPlugin{});
  // The setup system removes this resource again at startup.
  app.insert_resource(std::move(settings.setup_scene));
  add_app_systems(app);
  app.add_plugins(render_toolkit::taa::TemporalAntiAliasPlugin{});
  app.add_plugins(render_toolkit::ssao::ScreenSpaceAmbientOcclusionExtPlugin{});
  app.add_plugins(render_toolkit::ssgi::ScreenSpaceGiPlugin{});
  app.add_plugins(render_toolkit::deferred::DeferredPbrLightingPlugin{});
  // No window shell drives the schedules in a headless run, so a runner loops over them with the
  // wait derived from fps.
  if (settings.headless) app.add_plugins(af::app::ScheduleRunnerPlugin::run_loop(headless_wait(settings.fps)));
  // Needs the delegate still in place, as the next line moves it away and leaves the pointer
  // empty. The plug-ins above are already added at this point.
  delegate->configure_engine_app(app);
  app.insert_resource(AppDelegateRes{std::move(delegate)});
  app.run();
}

}  // namespace tarvenapp::app
