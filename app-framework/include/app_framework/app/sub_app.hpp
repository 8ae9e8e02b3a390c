#pragma once

// A sub-app: its own world and schedules, updated by its app after the main frame on
// the same thread. Its `extract` step runs first with the main world at hand, which is
// how data crosses from the main world into the sub-app's.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/schedule.hpp"

namespace app_framework::app {

class SubApp {
public:
  using Extract = std::function<void(ecs::World& main, ecs::World& sub, SubApp& self)>;

  ecs::World& world() { return world_; }
  /// The schedule `label`, created empty when new.
  Schedule& schedule(std::string_view label);
  /// Runs `label` on this sub-app's world, when it exists.
  void run_schedule(std::string_view label);

  /// The schedules run each update, in order, after extraction.
  std::vector<std::string> update_order;
  Extract extract;

  void update(ecs::World& main);

private:
  ecs::World world_;
  std::map<std::string, Schedule, std::less<>> schedules_;
};

}  // namespace app_framework::app
