#pragma once

// The resources scene spawning needs: `TarvenSim` and an empty `RenderWorld` when absent,
// and the toolkit's mip-map texture loader with the asset server.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene {

class MultibodyScenePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;

  /// Leaves out the native drop of scene files onto the window.
  bool disable_native_drop = false;
};

}  // namespace tarvenapp::scene

TARVEN_TYPE_NAME(tarvenapp::scene::MultibodyScenePlugin, "tarvenapp::scene::MultibodyScenePlugin");
