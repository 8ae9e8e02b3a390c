#pragma once

// Scene files through the asset server: `SceneLoadingState` (Idle), the `World` and
// `BinaryAsset` asset types with their loaders, and the two systems of a running load
// in Update (each only while `VsdLoadingTask` exists). Comes after the asset plug-in.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::io::vsd {

class VsdLoaderPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::io::vsd

TARVEN_TYPE_NAME(tarvenapp::io::vsd::VsdLoaderPlugin, "tarvenapp::io::vsd::VsdLoaderPlugin");
