#include "app_framework/app/interrupt_check.hpp"

#include "app_framework/app/app.hpp"

namespace app_framework::app {

bool InterruptCheck::poll() {
  if (!fired && interrupted) fired = interrupted();
  return fired;
}

void InterruptCheckPlugin::build(App& app) {
  app.insert_resource(InterruptCheck{interrupted_});
  app.add_systems(First, system("exit_on_interrupt", [](ResMut<InterruptCheck> check, MessageWriter<AppExit> exit) {
                    if (check->poll()) exit.write(AppExit::error(kExitCode));
                  }));
}

}  // namespace app_framework::app
