#include "app_framework/app/terminal_ctrl_c.hpp"

#include <atomic>
#include <csignal>

#include "app_framework/app/app.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::app {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void raise_interrupted(int) { interrupted.store(true); }

}  // namespace

void TerminalCtrlCHandlerPlugin::build(App& app) {
  struct sigaction action {};
  action.sa_handler = raise_interrupted;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGINT, &action, nullptr) != 0)
    TARVEN_LOG_WARN("app_framework::app::terminal_ctrl_c", "Could not install the Ctrl-C handler");
  app.add_systems(Update, system("exit_on_ctrl_c", [](MessageWriter<AppExit> exit) {
                    if (interrupted.exchange(false)) exit.write(AppExit::error(kExitCode));
                  }));
}

}  // namespace app_framework::app
