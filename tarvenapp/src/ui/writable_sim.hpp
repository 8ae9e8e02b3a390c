#pragma once

// The simulator as the model panels take it: for writing, so that every frame a panel is
// drawn in marks it changed, edited or not.

#include "app_framework/ecs/world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::ui {

/// Faults with "Resource does not exist: tarvensim::TarvenSim" when the world has none.
inline tarvensim::TarvenSim& writable_sim(app_framework::ecs::World& world) {
  auto sim = world.get_resource_mut<tarvensim::TarvenSim>();
  if (!sim) tarven_utils::fault("Resource does not exist: tarvensim::TarvenSim");
  return **sim;
}

}  // namespace tarvenapp::ui
