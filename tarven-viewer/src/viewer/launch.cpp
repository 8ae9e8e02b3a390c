/*
 * Turns the launch arguments into shell settings and a `ViewerApp` delegate, then runs the
 * application until it returns. The model and sync data go to the delegate, the layout and
 * switches to the settings.
 */
#include "tarven_viewer/viewer/launch.hpp"

#include <memory>

#include "tarven_utils/fault.hpp"
#include "tarven_viewer/viewer/viewer_app.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/ui/viewer_layout.hpp"

namespace tarven_viewer::viewer {

tarvenapp::app::AppSettings viewer_settings(velkora_editor::workspace::ViewerLayout layout, bool play) {
  tarvenapp::app::AppSettings settings;
  // Copied out first: the next line moves `layout`, and its options must not be read from the
  // moved-from object.
  const velkora_editor::workspace::ViewerLayoutOptions options = layout.options;
  settings.layout.emplace(std::move(layout), options);
  settings.play = play;
  settings.hud = true;
  settings.phys_drag = true;
  settings.panic_analyzer = true;
  settings.selection = false;
  return settings;
}

std::expected<void, ViewerLaunchFailure> launch(ViewerLaunchArgs args) {
  velkora_editor::workspace::ViewerLayout layout =
      args.layout ? std::move(*args.layout) : tarvenapp::ui::interactive_viewer_layout();
  auto delegate = std::make_unique<ViewerApp>(std::move(args.sync_data), std::move(args.model));
  tarvenapp::app::AppSettings settings = viewer_settings(std::move(layout), args.play);
  // A caller that checks for interrupts owns the signal.
  settings.terminal_ctrl_c = !args.interrupted;
  // Moved only after the line above has tested it, since a moved-from function no longer tells
  // whether the caller gave one.
  settings.interrupted = std::move(args.interrupted);
  try {
    tarvenapp::app::TarvenApp(std::move(settings), std::move(delegate)).run();
  } catch (const tarven_utils::Fault& fault) {
    return std::unexpected(ViewerLaunchFailure{fault.message()});
  }
  return {};
}

}  // namespace tarven_viewer::viewer
