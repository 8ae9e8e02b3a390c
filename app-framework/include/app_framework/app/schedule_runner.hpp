#pragma once

// The headless runner plug-in: run one frame, or loop, starting an update at most
// every `wait` (sleeping out the rest of the interval), until a system sends AppExit.

#include <chrono>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

class ScheduleRunnerPlugin final : public Plugin {
public:
  static ScheduleRunnerPlugin run_once() { return ScheduleRunnerPlugin(false, {}); }
  static ScheduleRunnerPlugin run_loop(std::chrono::nanoseconds wait) { return ScheduleRunnerPlugin(true, wait); }

  void build(App& app) override;

private:
  ScheduleRunnerPlugin(bool loop, std::chrono::nanoseconds wait) : loop_(loop), wait_(wait) {}

  bool loop_;
  std::chrono::nanoseconds wait_;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::ScheduleRunnerPlugin, "app_framework::app::ScheduleRunnerPlugin");
