#pragma once

// The resources scene spawning needs, each inserted when absent: `TarvenSim`, an empty
// `RenderWorld` and the default `GizmosSettings`; the toolkit's mip-map texture loader
// with the asset server (after the image plug-in); and, unless switched off, the native
// drop of files onto the window.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene {

class MultibodyScenePlugin final : public app_framework::app::Plugin {
public:
  explicit MultibodyScenePlugin(bool disable_native_drop = false) : disable_native_drop(disable_native_drop) {}
  void build(app_framework::app::App& app) override;

  /// Leaves out `NativeDragDropPlugin`.
  bool disable_native_drop = false;
};

}  // namespace tarvenapp::scene

TARVEN_TYPE_NAME(tarvenapp::scene::MultibodyScenePlugin, "tarvenapp::scene::MultibodyScenePlugin");
