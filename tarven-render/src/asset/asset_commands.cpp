/*
 * Runs a batch of asset commands on the world in list order, using up the batch as it goes.
 */
#include "tarven_render/asset/asset_commands.hpp"

namespace tarven_render::asset {

void AssetCommands::apply(app_framework::ecs::World& world) && {
  std::vector<std::unique_ptr<RenderAssetCommand>> taken = std::move(commands_);
  for (std::unique_ptr<RenderAssetCommand>& command : taken) std::move(*command).apply(world);
}

}  // namespace tarven_render::asset
