#include "render_toolkit/driver/camera_driver_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "render_toolkit/driver/auto_focus.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/driver/mouse_wheel_fov.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"

namespace render_toolkit::driver::camera {

namespace af = app_framework;

void CameraDriverPlugin::build(af::app::App& app) {
  app.add_plugins(camera_input::CameraInputPlugin{});
  af::app::add_plugin_if_not(app, pan_orbit::PanOrbitCameraWrapperPlugin{});
  af::app::add_plugin_if_not(app, auto_focus::AutoFocusPlugin{});
  app.add_plugins(mouse_wheel_fov::MouseWheelFovPlugin{});
}

}  // namespace render_toolkit::driver::camera
