#include "tarven_render/service/service_settings.hpp"

#include <algorithm>

#include "tarven_render/service/default_layout.hpp"

namespace tarven_render::service {

tarven_log::Level log_level_of(std::uint64_t code) {
  return static_cast<tarven_log::Level>(std::min<std::uint64_t>(code, static_cast<std::uint64_t>(tarven_log::Level::Error)));
}

tarvenapp::app::AppSettings service_settings(const options::AppOptions& options) {
  tarvenapp::app::AppSettings settings;
  settings.title = kServiceTitle;
  settings.log_level = log_level_of(options.log_level);
  settings.fps = options.fps;
  // The layout is handed on with its flag set.
  settings.layout.emplace(options.layout ? *options.layout : default_layout(options.left_panel_vis),
                          velkora_editor::workspace::ViewerLayoutOptions{1});
  settings.editor_toolbar = options.shell_switch;
  settings.force_play = true;
  settings.play = false;
  // A windowed service in thread mode opens its window on its own thread.
  settings.run_on_any_thread = true;
  // Ctrl-C belongs to the client's program (a script's interpreter raises
  // KeyboardInterrupt); it must not end the service behind the client's back.
  settings.terminal_ctrl_c = false;
  settings.disable_native_drop = true;
  settings.editor_debug = false;
  settings.hud = false;
  settings.phys_drag = false;
  settings.panic_analyzer = false;
  settings.selection = false;
  settings.perfvis = false;
  settings.headless = options.headless;
  settings.vsync = options.interactive;
  settings.buffer_export = options.batch_export;
  settings.batch_render = options.batch_outputs;
  return settings;
}

}  // namespace tarven_render::service
