/*
 * Turns the changes recorded in the client's image set since the last flush into create, update
 * and remove commands. They go into the frame as one AssetCommands batch, in the order in which
 * take_changes yields them.
 */
#include "tarven_render/asset/image/image_asset_sync_system.hpp"

#include <memory>
#include <vector>

#include "tarven_render/asset/asset_commands.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/image/image_asset_commands.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::asset::image {

void ImageAssetSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  auto& images = states.require_mut<AssetSet<Image>>();
  images.take_releases();
  std::vector<std::unique_ptr<RenderAssetCommand>> commands;
  for (const auto& [id, status] : images.take_changes()) {
    // Null is expected for a removed image, whose command needs just the id; for the other two
    // statuses it is a fault.
    const Image* image = images.get(id);
    switch (status) {
      case ModificationStatus::Add:
        if (!image) tarven_utils::fault("The modification status is add, but the asset is missing");
        commands.push_back(std::make_unique<CreateAsset<Image>>(*image, id));
        break;
      case ModificationStatus::Update:
        if (!image) tarven_utils::fault("The modification status is update, but the asset is missing");
        commands.push_back(std::make_unique<UpdateAsset<Image>>(*image, id));
        break;
      case ModificationStatus::Remove:
        commands.push_back(std::make_unique<RemoveAsset<Image>>(id));
        break;
    }
  }
  // A flush without changes leaves the frame as it was, with no empty batch.
  if (!commands.empty()) frame.push_back(std::make_unique<AssetCommands>(std::move(commands)));
}

}  // namespace tarven_render::asset::image
