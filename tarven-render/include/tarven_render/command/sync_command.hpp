#pragma once

// A change the client wants on screen, built on the client thread, moved to the service
// inside a frame and applied there once to the service's world.

#include <memory>
#include <vector>

#include "app_framework/ecs/world.hpp"

namespace tarven_render::command {

/// One change to the service's world. Applying consumes the command; implementations
/// hold only data they own, so they can move to the service thread.
class SyncCommand {
public:
  virtual ~SyncCommand() = default;
  virtual void apply(app_framework::ecs::World& world) && = 0;
};

using CommandList = std::vector<std::unique_ptr<SyncCommand>>;

/// The commands of one sync, in the client systems' flush order.
struct SyncFrame {
  CommandList commands;

  /// Applies every command in list order, each consumed; the frame is left empty.
  void apply(app_framework::ecs::World& world) &&;
};

}  // namespace tarven_render::command
