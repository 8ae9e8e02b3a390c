#pragma once

// The toolkit's plug-in group: light tracking, the extended PBR shader and, unless the
// application drives its cameras itself, the camera drivers.

#include "app_framework/app/plugin_group.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit {

class VsdPlayerPlugins final : public app_framework::app::PluginGroup {
public:
  explicit VsdPlayerPlugins(bool no_camera_driver_ = false) : no_camera_driver(no_camera_driver_) {}

  /// LightTrackingPlugin, PbrShaderPlugin, then CameraDriverPlugin unless `no_camera_driver`.
  app_framework::app::PluginGroupBuilder build() const override;

  /// Leave the camera drivers out (the application has a camera controller of its own).
  bool no_camera_driver;
};

}  // namespace render_toolkit

TARVEN_TYPE_NAME(render_toolkit::VsdPlayerPlugins, "render_toolkit::VsdPlayerPlugins");
