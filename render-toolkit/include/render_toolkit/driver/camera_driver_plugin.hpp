#pragma once

// The one plug-in an application adds to get every camera driver: the input gate's
// ordering (CameraInputPlugin), the pan/orbit wrapper and auto focus unless another
// plug-in brought them already, and the mouse-wheel field of view. Adding the gate's or
// the wheel's plug-in a second time is the framework's duplicate-plug-in fault.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::driver::camera {

class CameraDriverPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::camera

TARVEN_TYPE_NAME(render_toolkit::driver::camera::CameraDriverPlugin, "render_toolkit::driver::camera::CameraDriverPlugin");
