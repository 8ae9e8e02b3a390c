/*
 * Moves caller-supplied states into a simulator's worlds by index, then recomputes the kinematics
 * once for all of them.
 */
#include "tarven_viewer/viewer/transform_sync.hpp"

#include "log_target.hpp"
#include "tarven_log/log.hpp"

namespace tarven_viewer::viewer::transform_sync {

std::expected<void, NoPhysicsModel> apply_world_data(std::vector<tarvensim_core::data::InstanceState> states,
                                                     tarvensim::TarvenSim& sim) {
  if (!sim.model) return std::unexpected(NoPhysicsModel{});
  auto& worlds = sim.instances.instances;
  // Worlds without a matching state keep their own. With three states and two worlds, states 0 and
  // 1 are applied and state 2 is only reported.
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (i < worlds.size()) {
      worlds[i].state = std::move(states[i]);
      TARVEN_LOG_DEBUG(kTarget, "Updated Data for instance #{}", i);
    } else {
      TARVEN_LOG_WARN(kTarget, "Tried to update instance #{} but only {} instances exist", i, worlds.size());
    }
  }
  sim.forward_kinematics();
  TARVEN_LOG_INFO(kTarget, "Data updated in TarvenSim, visuals will sync automatically");
  return {};
}

}  // namespace tarven_viewer::viewer::transform_sync
