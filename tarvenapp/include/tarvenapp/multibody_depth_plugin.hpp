#pragma once

// The depth view post-process of depth-only cameras, as the application's group adds it.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp {

class MultibodyDepthPlugin final : public app_framework::app::Plugin {
public:
  /// Adds the toolkit's DepthPlugin.
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp

TARVEN_TYPE_NAME(tarvenapp::MultibodyDepthPlugin, "tarvenapp::MultibodyDepthPlugin");
