#pragma once

#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset::image {

/// Turns the client images' changes since the last sync into one `AssetCommands`:
/// releases first, then one create, update or remove per changed id.
class ImageAssetSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::asset::image

TARVEN_TYPE_NAME(tarven_render::asset::image::ImageAssetSyncSystem,
                 "tarven_render::asset::image::ImageAssetSyncSystem");
