#pragma once

// The display names of the scene's render assets, announced after each spawn for the
// selection panel.

#include <map>
#include <string>

#include "app_framework/asset/asset_server.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::selection_info {

struct AssetsHandleKeyEvent {
  /// Material asset → the material's name.
  std::map<app_framework::asset::UntypedAssetId, std::string> materials;
  /// Mesh asset → the decimal id of its canonical mesh.
  std::map<app_framework::asset::UntypedAssetId, std::string> meshes;
};

}  // namespace tarvenapp::ui::selection_info

TARVEN_TYPE_NAME(tarvenapp::ui::selection_info::AssetsHandleKeyEvent,
                 "tarvenapp::ui::selection_info::AssetsHandleKeyEvent");
