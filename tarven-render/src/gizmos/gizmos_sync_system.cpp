/*
 * Empties the client's recorded gizmo calls into the frame, with the settings first as one command
 * each and then the draws together as a single command.
 */
#include "tarven_render/gizmos/gizmos_sync_system.hpp"

#include <memory>
#include <utility>

#include "tarven_render/gizmos/gizmos_commands.hpp"

namespace tarven_render::gizmos {

void GizmosSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  GizmosCommands& recorded = states.require_mut<GizmosCommands>();
  for (GizmosSettingsCommand& setting : std::exchange(recorded.settings, {}))
    frame.push_back(std::make_unique<GizmosSettingsCommand>(std::move(setting)));
  // Sent even when nothing was drawn; otherwise the shapes of the previous frame would stay on
  // screen.
  auto draws = std::make_unique<GizmosCommands>();
  draws->draws = std::exchange(recorded.draws, {});
  frame.push_back(std::move(draws));
}

}  // namespace tarven_render::gizmos
