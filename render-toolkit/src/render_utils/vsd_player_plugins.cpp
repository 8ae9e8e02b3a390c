/*
 * Groups the light tracking and PBR shader plug-ins and adds the camera driver unless it is
 * switched off, so an app can take them all in one step.
 */
#include "render_toolkit/render_utils/vsd_player_plugins.hpp"

#include "render_toolkit/driver/camera_driver_plugin.hpp"
#include "render_toolkit/driver/light.hpp"
#include "render_toolkit/shader/pbr.hpp"

namespace render_toolkit {

app_framework::app::PluginGroupBuilder VsdPlayerPlugins::build() const {
  app_framework::app::PluginGroupBuilder group;
  group.add(driver::light::LightTrackingPlugin{});
  group.add(shader::PbrShaderPlugin{});
  if (!no_camera_driver) group.add(driver::camera::CameraDriverPlugin{});
  return group;
}

}  // namespace render_toolkit
