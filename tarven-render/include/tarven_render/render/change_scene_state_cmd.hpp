#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::render {

/// Shows or hides whole instances of the launched model (one spawned scene each).
class ChangeSceneStateCmd final : public command::SyncCommand {
public:
  struct All {
    bool visible = true;
  };
  struct Batch {
    std::vector<std::size_t> indices;
    bool visible = true;
  };

  explicit ChangeSceneStateCmd(std::variant<All, Batch> change) : change(std::move(change)) {}
  /// Sets the visibility of every scene (`All`) or of the scenes at `indices`, in order,
  /// skipping indices past the spawned scenes and scenes that no longer exist.
  void apply(app_framework::ecs::World& world) && override;

  std::variant<All, Batch> change;
};

}  // namespace tarven_render::render
