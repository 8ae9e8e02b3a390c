#include "app_framework/ecs/command_queue.hpp"

#include <utility>

namespace app_framework::ecs {

void CommandQueue::apply(World& world) {
  // Taken out first: a command may queue more work into a fresh queue.
  std::vector<Queued> pending = std::exchange(commands_, {});
  for (Queued& command : pending) {
    if (CommandResult result = command.apply(world); !result) world.report_error(command.name, result.error());
  }
}

}  // namespace app_framework::ecs
