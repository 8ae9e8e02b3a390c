#include "app_framework/ecs/command_queue.hpp"

#include <utility>

namespace app_framework::ecs {

void CommandQueue::push(std::string name, Apply apply) { commands_.push_back({std::move(name), std::move(apply)}); }

void CommandQueue::apply(World& world) {
  // Taken out first: a command may queue more work into a fresh queue.
  std::vector<Queued> pending = std::exchange(commands_, {});
  for (Queued& command : pending) {
    if (CommandResult result = command.apply(world); !result) world.report_error(command.name, result.error());
  }
}

}  // namespace app_framework::ecs
