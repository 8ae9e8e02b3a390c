#pragma once

// The standard plug-in group, in order: task pools, time, frame-time diagnostics,
// transform, terminal Ctrl-C, render. Later facilities (window, input, assets, ...)
// join it as they arrive.

#include "app_framework/app/plugin_group.hpp"

namespace app_framework {

class DefaultPlugins final : public app::PluginGroup {
public:
  app::PluginGroupBuilder build() const override;
};

}  // namespace app_framework
