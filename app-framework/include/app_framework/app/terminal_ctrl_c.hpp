#pragma once

// Ends the app on Ctrl-C in a terminal: the SIGINT handler only raises a flag; the
// next update's check (in Update) sends AppExit with code 130 (128 + SIGINT).

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

class TerminalCtrlCHandlerPlugin final : public Plugin {
public:
  static constexpr int kExitCode = 130;

  void build(App& app) override;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::TerminalCtrlCHandlerPlugin, "app_framework::app::TerminalCtrlCHandlerPlugin");
