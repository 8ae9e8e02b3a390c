#pragma once

#include <variant>

#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::client {

/// The only message from client to service.
struct ClientRequest {
  /// One frame of commands, applied by the service at once.
  struct Sync {
    command::SyncFrame frame;
  };
  /// Asks the service application to end.
  struct Exit {};

  std::variant<Sync, Exit> value;
};

}  // namespace tarven_render::client
