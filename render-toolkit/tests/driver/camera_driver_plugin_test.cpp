/*
 * Checks how the combined camera driver plugin assembles its parts, by reading the app's list of
 * plugin names. The parts must appear in a fixed order, and the wrapper and auto focus may have
 * been added beforehand. The input gate and the wheel plugin may not: adding the combined plugin
 * after either of them raises a fault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_framework/app/app.hpp"
#include "render_toolkit/driver/auto_focus.hpp"
#include "render_toolkit/driver/camera_driver_plugin.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/driver/mouse_wheel_fov.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::driver::camera {
namespace {

namespace af = app_framework;

long added(const af::app::App& app, std::string_view name) {
  return std::ranges::count(app.plugin_names(), std::string(name));
}

TEST(CameraDriverPlugin, AddsTheDriversInOrder) {
  af::app::App app;
  app.add_plugins(CameraDriverPlugin{});
  const std::vector<std::string>& names = app.plugin_names();
  // Turns a name into its position in the list. A missing name gives the list's size, which is
  // less than no position, so it fails a comparison as the left operand.
  const auto at = [&](std::string_view name) { return std::ranges::find(names, name) - names.begin(); };
  EXPECT_LT(at("render_toolkit::driver::camera_input::CameraInputPlugin"),
            at("render_toolkit::driver::pan_orbit::PanOrbitCameraWrapperPlugin"));
  EXPECT_LT(at("render_toolkit::driver::pan_orbit::PanOrbitCameraWrapperPlugin"),
            at("render_toolkit::driver::auto_focus::AutoFocusPlugin"));
  EXPECT_LT(at("render_toolkit::driver::auto_focus::AutoFocusPlugin"),
            at("render_toolkit::driver::mouse_wheel_fov::MouseWheelFovPlugin"));
  // The test never adds this plugin itself. It has to come in with the drivers, and exactly once.
  EXPECT_EQ(added(app, "app_framework::camera::PanOrbitCameraPlugin"), 1);
  EXPECT_TRUE(app.world().contains_resource<pan_orbit::SceneCameraSettings>());
  EXPECT_TRUE(app.world().contains_resource<mouse_wheel_fov::MouseWheelFovConfig>());
}

TEST(CameraDriverPlugin, AfterTheWrapperAndAutoFocusAddsNeitherAgain) {
  af::app::App app;
  app.add_plugins(pan_orbit::PanOrbitCameraWrapperPlugin{}).add_plugins(auto_focus::AutoFocusPlugin{});
  app.add_plugins(CameraDriverPlugin{});
  EXPECT_EQ(added(app, "render_toolkit::driver::pan_orbit::PanOrbitCameraWrapperPlugin"), 1);
  EXPECT_EQ(added(app, "render_toolkit::driver::auto_focus::AutoFocusPlugin"), 1);
}

TEST(CameraDriverPlugin, TheGateAndTheWheelArePluginsOfTheirOwnThatCannotComeTwice) {
  af::app::App gate;
  gate.add_plugins(camera_input::CameraInputPlugin{});
  EXPECT_THROW(gate.add_plugins(CameraDriverPlugin{}), tarven_utils::Fault);
  // The wheel case gets a fresh app, so its fault cannot stem from the gate added above.
  af::app::App wheel;
  wheel.add_plugins(mouse_wheel_fov::MouseWheelFovPlugin{});
  EXPECT_THROW(wheel.add_plugins(CameraDriverPlugin{}), tarven_utils::Fault);
}

}  // namespace
}  // namespace render_toolkit::driver::camera
