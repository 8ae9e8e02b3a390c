#include "app_framework/app/time.hpp"

#include "app_framework/app/app.hpp"

namespace app_framework::app {

void TimePlugin::build(App& app) {
  app.init_resource<Time>().init_resource<TimeUpdateStrategy>();
  using Clock = std::chrono::steady_clock;
  app.add_systems(First, system("time_system", [](ResMut<Time> time, Res<TimeUpdateStrategy> strategy,
                                                   Local<std::optional<Clock::time_point>> last_update) {
                    const Clock::time_point now = Clock::now();
                    if (strategy->manual_step) time->advance_by(*strategy->manual_step);
                    else time->advance_by(*last_update ? now - **last_update : std::chrono::nanoseconds(0));
                    *last_update = now;
                  }));
}

}  // namespace app_framework::app
