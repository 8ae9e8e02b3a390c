#include "app_framework/app/sub_app.hpp"

namespace app_framework::app {

Schedule& SubApp::schedule(std::string_view label) {
  auto it = schedules_.find(label);
  if (it == schedules_.end()) it = schedules_.emplace(std::string(label), Schedule(std::string(label))).first;
  return it->second;
}

void SubApp::run_schedule(std::string_view label) {
  if (auto it = schedules_.find(label); it != schedules_.end()) it->second.run(world_);
}

void SubApp::update(ecs::World& main) {
  if (extract) {
    extract(main, world_, *this);
    // Writes to the main world after this extraction are new to the next one.
    main.increment_change_tick();
  }
  for (const std::string& label : update_order) run_schedule(label);
  world_.clear_trackers();
}

}  // namespace app_framework::app
