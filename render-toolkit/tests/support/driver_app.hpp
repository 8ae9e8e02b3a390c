/*
 * Builds a window and an input pipeline in the constructor, then leaves the stepping to the test.
 * The window entity spawned there ties the parts together: cameras from spawn_camera draw into it,
 * and the button, key and scroll messages name it as their source. The input helpers queue a
 * message or edit the window component and return without updating the app, so the drivers react
 * once the test calls app.update(). The accessors look directly into the main world and show
 * whatever the last update left there.
 */
#pragma once

// An app for the camera drivers without a window shell: an 800×600 primary window with
// the cursor in it, the input plug-in (input arrives as injected messages) and the
// camera driver plug-in; controller cameras drawing into the window are spawned placed
// on their orbit (focus, yaw, pitch and radius equal to their targets).

#include <string>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/driver/camera_driver_plugin.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"

namespace render_toolkit_test {

class DriverApp {
public:
  explicit DriverApp(bool with_drivers = true) {
    namespace af = app_framework;
    app.add_plugins(af::input::InputPlugin{});
    // With with_drivers false the app keeps its input messages and its window, but no camera
    // driver is added.
    if (with_drivers) app.add_plugins(render_toolkit::driver::camera::CameraDriverPlugin{});
    af::window::Window w;
    w.resolution = af::window::WindowResolution::logical(800, 600);
    // The centre of the 800×600 logical area.
    w.cursor_position = af::window::CursorPosition{400, 300};
    window = app.world().spawn(w, af::window::PrimaryWindow{});
  }

  /// A window camera with a controller at (focus, yaw, pitch, radius), placed there.
  app_framework::ecs::Entity spawn_camera(
      Eigen::Vector3f focus = Eigen::Vector3f::Zero(), float yaw = 0, float pitch = 0, float radius = 5,
      app_framework::render::Projection projection = {app_framework::render::PerspectiveProjection{}}) {
    namespace af = app_framework;
    af::camera::PanOrbitCamera pc;
    // Current and target values start equal, so a controller that eases towards its targets has no
    // distance left to cover and the camera rests until input arrives.
    pc.focus = pc.target_focus = focus;
    pc.yaw = pc.target_yaw = yaw;
    pc.pitch = pc.target_pitch = pitch;
    pc.radius = pc.target_radius = radius;
    af::transform::Transform pose;
    // Has to come before the spawn, which takes pose as it stands; a default pose would disagree
    // with the controller's orbit.
    render_toolkit::driver::pan_orbit::apply_orbit_transform(focus, pc.axis, pose, projection, yaw, pitch, radius);
    af::render::Camera camera;
    camera.target = af::render::WindowTarget{window};
    return app.world().spawn(camera, pose, projection, pc, render_toolkit::spawn::camera::WindowCamera{});
  }

  // The entity must carry the component, since the pointer is dereferenced directly.
  const app_framework::camera::PanOrbitCamera& controller(app_framework::ecs::Entity camera) {
    return *app.world().get<app_framework::camera::PanOrbitCamera>(camera);
  }
  app_framework::camera::PanOrbitCamera& controller_mut(app_framework::ecs::Entity camera) {
    // The first dereference opens the optional that get_mut returns, the second reaches the
    // component.
    return **app.world().get_mut<app_framework::camera::PanOrbitCamera>(camera);
  }
  const app_framework::transform::Transform& pose(app_framework::ecs::Entity camera) {
    return *app.world().get<app_framework::transform::Transform>(camera);
  }

  // An empty `at` leaves the window without a cursor position.
  void cursor(std::optional<Eigen::Vector2f> at) {
    auto& w = **app.world().get_mut<app_framework::window::Window>(window);
    w.cursor_position = at ? std::optional(app_framework::window::CursorPosition{at->x(), at->y()}) : std::nullopt;
  }
  // One transition per call: a drag is Pressed, cursor moves with updates between them, then
  // Released.
  void button(app_framework::input::MouseButton b, app_framework::input::ButtonState s) {
    app.world().resource<app_framework::ecs::Messages<app_framework::input::MouseButtonInput>>().write({b, s, window});
  }
  void key(app_framework::input::KeyCode k, app_framework::input::ButtonState s) {
    app.world().resource<app_framework::ecs::Messages<app_framework::input::KeyboardInput>>().write(
        {k, std::string(), s, window});
  }
  // Vertical lines; the horizontal amount stays 0.
  void scroll(float lines) {
    app.world().resource<app_framework::ecs::Messages<app_framework::input::MouseWheel>>().write(
        {app_framework::input::MouseScrollUnit::Line, 0, lines, window});
  }

  /// The gate as a system sees it now.
  render_toolkit::driver::camera_input::CameraInputGateParam gate() {
    namespace af = app_framework;
    // The parameter is fetched by hand, outside a schedule, under a made-up system name and at the
    // world's current change tick.
    af::app::StatelessParam::State none;
    return af::app::ParamTrait<render_toolkit::driver::camera_input::CameraInputGateParam>::get(
        app.world(), none, af::app::SystemMeta{"gate", 0, app.world().change_tick()});
  }

  app_framework::app::App app;
  app_framework::ecs::Entity window;
};

}  // namespace render_toolkit_test
