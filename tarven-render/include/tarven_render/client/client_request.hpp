#pragma once

#include <memory>
#include <variant>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/load_model/render_load_model_cmd.hpp"

namespace tarven_render::client {

/// The only message from client to service.
struct ClientRequest {
  /// A model to show; the service queues it as a deferred command.
  struct LoadModel {
    std::unique_ptr<load_model::RenderLoadModelCmd> command;
  };
  /// One frame of commands, applied by the service at once.
  struct Sync {
    command::SyncFrame frame;
  };
  /// Asks the service application to end.
  struct Exit {};

  std::variant<LoadModel, Sync, Exit> value;
};

}  // namespace tarven_render::client
