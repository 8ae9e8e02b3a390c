#include "app_framework/app/schedule_runner.hpp"

#include <thread>

#include "app_framework/app/app.hpp"

namespace app_framework::app {

void ScheduleRunnerPlugin::build(App& app) {
  if (!loop_) {
    app.set_runner([](App& a) {
      a.update();
      return a.should_exit().value_or(AppExit::success());
    });
    return;
  }
  app.set_runner([wait = wait_](App& a) {
    for (;;) {
      const auto start = std::chrono::steady_clock::now();
      a.update();
      if (std::optional<AppExit> exit = a.should_exit()) return *exit;
      std::this_thread::sleep_until(start + wait);
    }
  });
}

}  // namespace app_framework::app
