#pragma once

// Deferred world changes, applied in queue order. A command that fails reports its
// error to the world's error handler under the command's name and the queue goes on.

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "app_framework/ecs/world.hpp"

namespace app_framework::ecs {

/// The outcome of a command: nothing, or the error's text.
using CommandResult = std::expected<void, std::string>;

class CommandQueue {
public:
  using Apply = std::function<CommandResult(World&)>;

  /// Out of line: inlined into every system that queues a command, the vector's growth
  /// cost each of them compile time (and GCC 12 warns falsely about the name's move there).
  void push(std::string name, Apply apply);
  bool empty() const { return commands_.empty(); }

  /// Applies and empties the queue, in order.
  void apply(World& world);

private:
  struct Queued {
    std::string name;
    Apply apply;
  };
  std::vector<Queued> commands_;
};

}  // namespace app_framework::ecs
