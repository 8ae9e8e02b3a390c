/*
 * Builds the engine's plug-in group from the settings by replacing or disabling members of the
 * default group. Headless runs get no windows and no window shell, and headless_wait supplies the
 * pause between their loop passes.
 */
#include "tarvenapp/app/engine_plugins.hpp"

#include "app_framework/app/interrupt_check.hpp"
#include "app_framework/app/terminal_ctrl_c.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/default_plugins.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "tarvenapp/native_window/native_window_integration_plugin.hpp"

namespace tarvenapp::app {

namespace af = app_framework;

namespace {

af::window::WindowPlugin window_plugin(const AppSettings& settings) {
  // With no window ever open, an exit condition based on windows could end the app, hence
  // DontExit.
  if (settings.headless) return af::window::WindowPlugin::without_windows(af::window::ExitCondition::DontExit);
  af::window::WindowPlugin plugin;
  af::window::Window window;
  window.title = settings.title;
  window.resolution = af::window::WindowResolution::logical(1280, 720);
  window.present_mode = settings.vsync ? af::window::PresentMode::Fifo : af::window::PresentMode::AutoNoVsync;
  plugin.primary_window = std::move(window);
  return plugin;
}

}  // namespace

af::app::PluginGroupBuilder engine_plugins(const AppSettings& settings) {
  af::app::PluginGroupBuilder group = af::DefaultPlugins{}.build();
  group.set(window_plugin(settings));
  // A device of the default creation settings (which take a CPU device when no GPU is
  // there); the plug-in alone makes none.
  group.set(af::render::RenderPlugin(af::render::RenderCreation{}));
  af::asset::AssetPlugin assets;
  assets.meta_check = af::asset::MetaCheck::Never;
  assets.unapproved_path_mode = af::asset::UnapprovedPathMode::Allow;
  group.set(std::move(assets));
  af::pbr::PbrPlugin pbr;
  // TarvenApp::run adds its own deferred lighting plug-in, and likewise its own temporal
  // anti-aliasing in place of the group disabled below.
  pbr.add_default_deferred_lighting_plugin = false;
  group.set(pbr);
  group.disable<af::render::AntiAliasingPlugin>();
  if (!settings.terminal_ctrl_c) group.disable<af::app::TerminalCtrlCHandlerPlugin>();
  if (settings.interrupted) group.add(af::app::InterruptCheckPlugin(settings.interrupted));
  // Must return before the window steps: the native window integration is placed relative to the
  // shell plug-in, which is disabled here.
  if (settings.headless) {
    group.disable<af::window::glfw::WindowShellPlugin>();
    return group;
  }
  if (settings.run_on_any_thread) {
    af::window::glfw::WindowShellPlugin shell;
    shell.run_on_any_thread = true;
    group.set(shell);
    // Running off the main thread turns the handler off even when terminal_ctrl_c is set.
    group.disable<af::app::TerminalCtrlCHandlerPlugin>();
  }
  group.add_before<af::window::glfw::WindowShellPlugin>(native_window::NativeWindowIntegrationPlugin{});
  return group;
}

std::chrono::nanoseconds headless_wait(std::optional<std::uint32_t> fps) {
  // Zero is caught together with an absent rate, which also keeps it out of the division. A rate
  // of 60 gives 1/60 s, cut to 16666666 ns.
  if (!fps || *fps == 0) return std::chrono::microseconds(10);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(1.0 / *fps));
}

}  // namespace tarvenapp::app
