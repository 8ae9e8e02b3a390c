#pragma once

// The window plug-in: the window messages, an optional primary window spawned at build,
// closing windows on request and ending the run when the exit condition says so.
//
//   app.add_plugins(WindowPlugin{});                                      // one window
//   app.add_plugins(WindowPlugin::without_windows(ExitCondition::DontExit));  // headless

#include <optional>

#include "app_framework/app/plugin.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::window {

enum class ExitCondition { OnAllClosed, OnPrimaryClosed, DontExit };

class WindowPlugin final : public app::Plugin {
public:
  std::optional<Window> primary_window = Window{};
  ExitCondition exit_condition = ExitCondition::OnAllClosed;
  /// Despawns a window when its close is requested; off, the app decides.
  bool close_when_requested = true;

  /// No primary window; the run ends as `exit` says.
  static WindowPlugin without_windows(ExitCondition exit);

  void build(app::App& app) override;
};

}  // namespace app_framework::window

TARVEN_TYPE_NAME(app_framework::window::WindowPlugin, "app_framework::window::WindowPlugin");
