#pragma once

// A system: a named unit of work run by a schedule. `run` first checks that what the
// system needs exists; when it does not, the run is skipped (one warning for the
// system) and `run` returns nothing. Otherwise it returns the system's output: the
// condition's verdict for a run condition, true for any other system.

#include <optional>
#include <string>

#include "app_framework/ecs/world.hpp"

namespace app_framework::app {

/// The ticks a system's parameters judge changes against.
struct SystemMeta {
  std::string name;
  ecs::Tick last_run = 0;
  ecs::Tick this_run = 0;
};

class System {
public:
  virtual ~System() = default;
  virtual const std::string& name() const = 0;
  /// Prepares per-system state once, before the first run.
  virtual void initialize(ecs::World& world) = 0;
  virtual std::optional<bool> run(ecs::World& world) = 0;
};

}  // namespace app_framework::app
