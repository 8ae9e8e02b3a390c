#pragma once

// The asset changes of one sync, applied on the service in the order they were built.

#include <memory>
#include <utility>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::asset {

/// One asset change for the service world, consumed by `apply`.
class RenderAssetCommand {
public:
  virtual ~RenderAssetCommand() = default;
  virtual void apply(app_framework::ecs::World& world) && = 0;
};

/// A client asset's creation, update and removal on the service.
template <class A>
class CreateAsset;
template <class A>
class UpdateAsset;
template <class A>
class RemoveAsset;

class AssetCommands final : public command::SyncCommand {
public:
  explicit AssetCommands(std::vector<std::unique_ptr<RenderAssetCommand>> commands) : commands_(std::move(commands)) {}
  /// Applies every command in list order.
  void apply(app_framework::ecs::World& world) && override;
  const std::vector<std::unique_ptr<RenderAssetCommand>>& commands() const { return commands_; }

private:
  std::vector<std::unique_ptr<RenderAssetCommand>> commands_;
};

}  // namespace tarven_render::asset
