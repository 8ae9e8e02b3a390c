#pragma once

// The standard plug-in group, in order: task pools, time, frame count, frame-time diagnostics,
// transform, input, window, the GLFW window shell (in builds with TARVEN_RENDER),
// terminal Ctrl-C, asset, render, image, core pipeline, anti-aliasing, PBR (which adds
// the mesh plug-in), gizmos, UI. Later facilities join it as they arrive. A headless app
// replaces the window plug-in with WindowPlugin::without_windows(...): the shell then
// never opens the display.

#include "app_framework/app/plugin_group.hpp"

namespace app_framework {

class DefaultPlugins final : public app::PluginGroup {
public:
  app::PluginGroupBuilder build() const override;
};

}  // namespace app_framework
