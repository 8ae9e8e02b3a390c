#pragma once

// The resources scene spawning needs, each inserted when absent: `TarvenSim`, an empty
// `RenderWorld` and the default `GizmosSettings`; and the toolkit's mip-map texture loader
// with the asset server (after the image plug-in).

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene {

class MultibodyScenePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::scene

TARVEN_TYPE_NAME(tarvenapp::scene::MultibodyScenePlugin, "tarvenapp::scene::MultibodyScenePlugin");
