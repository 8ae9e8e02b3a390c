#pragma once

// The names of the current scene's render assets, for the selection panel's picked
// meshes: replaced whole by every AssetsHandleKeyEvent.

#include <map>
#include <string>

#include "app_framework/asset/asset_server.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::selection_info {

/// Resource.
struct AssetsInfoMap {
  /// Material asset → the material's name.
  std::map<app_framework::asset::UntypedAssetId, std::string> materials;
  /// Mesh asset → the mesh's name.
  std::map<app_framework::asset::UntypedAssetId, std::string> meshes;
};

}  // namespace tarvenapp::ui::selection_info

TARVEN_TYPE_NAME(tarvenapp::ui::selection_info::AssetsInfoMap, "tarvenapp::ui::selection_info::AssetsInfoMap");
