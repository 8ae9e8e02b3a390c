/*
 * Applies a frame's commands to the world in list order, using up the frame and destroying each
 * command right after it has run.
 */
#include "tarven_render/command/sync_command.hpp"

#include <utility>

namespace tarven_render::command {

void SyncFrame::apply(app_framework::ecs::World& world) && {
  CommandList taken = std::move(commands);
  for (std::unique_ptr<SyncCommand>& command : taken) {
    std::unique_ptr<SyncCommand> consumed = std::move(command);
    std::move(*consumed).apply(world);
  }
}

}  // namespace tarven_render::command
