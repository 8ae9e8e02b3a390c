/*
 * Drives a real X11 window with synthetic mouse and keyboard input and checks how the camera
 * drivers change the controller's targets. Each test builds its own window, waits in the
 * constructor until the box is drawn, sends input through xdotool, then compares the targets with
 * computed values and the picture with a golden. Input reaches the app only while frames run, so
 * after each pointer move or button change the helpers run frames until the app's own state shows
 * it.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/driver/camera_driver_plugin.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "velkora_editor_testing/editor_window.hpp"

namespace render_toolkit::driver {
namespace {

namespace af = app_framework;
using velkora_editor_testing::pixel;
using velkora_editor_testing::Rgb;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStartYaw = 0.5f;
constexpr float kStartPitch = 0.4f;

/// A 320×240 window with one controller camera over a lit box (selected) at (1, 0, 0),
/// an ImGui window "Tools" at (10, 10) of 100×60, and the camera drivers; no editor.
struct DriverWindow {
  // The order matters: plug-ins first, since the resources and the primary window used below come
  // from them, then the scene, and last the frames that wait for it to be drawn.
  DriverWindow() {
    af::window::WindowPlugin windows;
    windows.primary_window->title = "camera driver window test";
    windows.primary_window->resolution = af::window::WindowResolution::logical(320, 240);
    windows.primary_window->present_mode = af::window::PresentMode::AutoNoVsync;
    af::render::RenderCreation creation;
    creation.application_name = "render_toolkit_window_tests";
    creation.validation = true;
    app.add_plugins(af::input::InputPlugin{})
        .add_plugins(windows)
        .add_plugins(af::window::glfw::WindowShellPlugin{})
        .add_plugins(af::render::RenderPlugin(creation))
        .add_plugins(af::transform::TransformPlugin{})
        .add_plugins(af::pbr::PbrPlugin{})
        .add_plugins(af::gui::GuiPlugin{})
        .add_plugins(camera::CameraDriverPlugin{});
    app.world().resource<af::pbr::AmbientLight>().brightness = 0.0f;
    window = std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(app.world()).single());

    af::camera::PanOrbitCamera pc;
    // Current and target values start equal, so the controller has nothing left to approach before
    // the first input, and any later change in a target comes from that input.
    pc.yaw = pc.target_yaw = kStartYaw;
    pc.pitch = pc.target_pitch = kStartPitch;
    pc.radius = pc.target_radius = 5.0f;
    pc.orbit_smoothness = pc.pan_smoothness = pc.zoom_smoothness = 0.0f;
    af::render::Projection projection{af::render::PerspectiveProjection{}};
    af::transform::Transform pose;
    // The starting pose is computed from the same yaw, pitch and radius that the controller holds,
    // so the first picture already agrees with the controller's state.
    pan_orbit::apply_orbit_transform(pc.focus, pc.axis, pose, projection, kStartYaw, kStartPitch, 5.0f);
    af::render::Camera c;
    c.target = af::render::WindowTarget{window};
    c.clear_color = af::render::LinearRgba{0, 0, 0, 1};
    // Without tone mapping or dithering, and with an exposure multiplier of 1, the pixels depend
    // on the scene's light and materials alone, which keeps the goldens repeatable.
    camera = app.world().spawn(c, af::render::Camera3d{}, pose, projection, pc, spawn::camera::WindowCamera{},
                               af::render::Tonemapping::None, af::render::DebandDither::Disabled,
                               af::render::Exposure::from_multiplier(1.0f));

    auto mesh = app.world().resource<af::asset::Assets<af::mesh::Mesh>>().add(af::mesh::cuboid({0.25f, 0.25f, 0.25f}));
    af::pbr::StandardMaterial material;
    material.base_color = af::render::LinearRgba{0.8f, 0.3f, 0.1f, 1};
    auto handle = app.world().resource<af::asset::Assets<af::pbr::StandardMaterial>>().add(material);
    app.world().spawn(af::mesh::Mesh3d{mesh}, af::pbr::MeshMaterial3d<af::pbr::StandardMaterial>{handle},
                      af::transform::Transform::from_xyz(1, 0, 0), scene_selection::ScenePickSelection{true});
    af::transform::Transform sun;
    sun.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(-1.0f, Eigen::Vector3f(1, 0.3f, 0).normalized()));
    af::pbr::DirectionalLight light;
    light.illuminance = 3.0f;
    app.world().spawn(light, sun);

    // The GUI draws through a camera of its own, over the 3-D picture.
    af::render::Camera gui_camera;
    gui_camera.target = af::render::WindowTarget{window};
    gui_camera.order = 1;
    // Clearing here would wipe the 3-D picture that the first camera has drawn into the same
    // window.
    gui_camera.clear_color = af::render::NoClear{};
    app.world().spawn(gui_camera, af::gui::GuiContext{}, af::gui::PrimaryGuiContext{});
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("tools", [] {
                      // Position and size are set every frame, so the GUI covers x 10 to 110 and y
                      // 10 to 70. The drags from (160, 150) start outside it and the one from (40,
                      // 40) inside it.
                      ImGui::SetNextWindowPos(ImVec2(10, 10));
                      ImGui::SetNextWindowSize(ImVec2(100, 60));
                      ImGui::Begin("Tools", nullptr, ImGuiWindowFlags_NoDecoration);
                      ImGui::TextUnformatted("Tools");
                      ImGui::End();
                    }));
    const auto& stats = af::render::render_app(app).world().resource<af::pbr::PbrRenderStats>();
    // Both conditions are needed: before anything is queued the skipped count alone could be zero,
    // and while items are skipped the box is not yet in the picture.
    EXPECT_TRUE(app_framework_testing::frames_until(app, [&] { return stats.queued_items > 0 && stats.skipped_items == 0; }));
    xid = std::to_string(*af::window::glfw::x11_window(app.world(), window));
  }

  const af::camera::PanOrbitCamera& controller() { return *app.world().get<af::camera::PanOrbitCamera>(camera); }
  const pan_orbit::CameraMouseState& mouse() { return app.world().resource<pan_orbit::CameraMouseState>(); }
  // Coordinates are relative to the window. The X server's move and the app's view of it are
  // separate events, so frames run until the window reports this exact position; whole numbers of
  // this size are exact in a float, so == is enough.
  void move_to(int x, int y) {
    ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", xid, "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_TRUE(app_framework_testing::frames_until(app, [&] {
      const auto& cursor = app.world().get<af::window::Window>(window)->cursor_position;
      return cursor && cursor->x == float(x) && cursor->y == float(y);
    }));
  }
  /// Presses `button` (1 left, 3 right) at `from`, moves to `to` and releases.
  void drag(int button, int fx, int fy, int tx, int ty) {
    move_to(fx, fy);
    ASSERT_EQ(app_framework_testing::xdotool({"mousedown", std::to_string(button)}), 0);
    // Any number other than 1 is awaited as the right button, so callers must pass 1 or 3.
    const auto mouse_button = button == 1 ? af::input::MouseButton::Left : af::input::MouseButton::Right;
    // The app must see the press while the cursor is still at the start. Were the move sent at
    // once, both could arrive in one frame and the start of the drag would be lost.
    ASSERT_TRUE(app_framework_testing::frames_until(app, [&] {
      return app.world().resource<af::input::ButtonInput<af::input::MouseButton>>().pressed(mouse_button);
    }));
    move_to(tx, ty);
    ASSERT_EQ(app_framework_testing::xdotool({"mouseup", std::to_string(button)}), 0);
    // Waiting for the release as well means that the whole drag has been taken in before a test
    // reads the controller.
    ASSERT_TRUE(app_framework_testing::frames_until(app, [&] {
      return !app.world().resource<af::input::ButtonInput<af::input::MouseButton>>().pressed(mouse_button);
    }));
  }
  /// The picture once the camera has settled, against its golden; the corner beyond the
  /// box and the GUI window is the clear colour.
  void expect_picture(const std::string& golden) {
    // Extra frames let the last input reach the drawn picture. A frame that returns a value ends
    // the helper with a failure.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
    const std::optional<af::image::Image> shot = app_framework_testing::window_screenshot(app, window);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "render-toolkit", golden));
    EXPECT_EQ(pixel(*shot, 315, 235), (Rgb{0, 0, 0}));
    velkora_editor_testing::expect_no_validation_errors(app);
  }

  af::app::App app;
  af::ecs::Entity window, camera;
  std::string xid;
};

TEST(CameraDriverWindow, ALeftDragOrbitsByTwoPiPerLogicalWidth) {
  DriverWindow w;
  w.drag(1, 160, 150, 208, 150);
  // The drag covers 208 - 160 = 48 of 320 points, so the yaw falls by 2π · 0.15 ≈ 0.942, from 0.5
  // to about -0.442. The pointer's y never changes, so the pitch must keep its start value.
  EXPECT_NEAR(w.controller().target_yaw, kStartYaw - 2 * kPi * 48 / 320, 1e-5f);
  EXPECT_NEAR(w.controller().target_pitch, kStartPitch, 1e-6f);
  w.expect_picture("camera_driver_orbit");
}

TEST(CameraDriverWindow, ARightDragPans) {
  DriverWindow w;
  w.drag(3, 160, 150, 200, 130);
  // Only the length of the pan is bounded here; its direction is left to the golden. The yaw is
  // compared exactly because a pan must not touch it at all.
  EXPECT_GT(w.controller().target_focus.norm(), 0.1f);
  EXPECT_EQ(w.controller().target_yaw, kStartYaw);
  w.expect_picture("camera_driver_pan");
}

TEST(CameraDriverWindow, ControlAndTheWheelNarrowTheViewTwoDegreesANotch) {
  DriverWindow w;
  w.move_to(160, 150);
  ASSERT_EQ(app_framework_testing::xdotool({"keydown", "ctrl"}), 0);
  // X11 reports a wheel notch upwards as a click of button 4, so this is three notches.
  ASSERT_EQ(app_framework_testing::xdotool({"click", "--repeat", "3", "4"}), 0);
  const auto fov = [&] {
    return std::get<af::render::PerspectiveProjection>(w.app.world().get<af::render::Projection>(w.camera)->kind).fov;
  };
  // Three notches of two degrees take 45° down to 39°; the factor turns radians into degrees. A
  // plain EXPECT lets the test go on to release Control even when the angle is never reached.
  EXPECT_TRUE(app_framework_testing::frames_until(w.app, [&] { return std::abs(fov() * 57.29578f - 39.0f) < 1e-3f; }))
      << fov() * 57.29578f;
  // The X server holds the key down until told otherwise, which would leak Control into whatever
  // runs next.
  ASSERT_EQ(app_framework_testing::xdotool({"keyup", "ctrl"}), 0);
  // The view narrows by its angle alone; the distance to the focus stays.
  EXPECT_EQ(w.controller().target_radius, 5.0f);
  w.expect_picture("camera_driver_wheel");
}

TEST(CameraDriverWindow, ADragBegunOverTheGuiMovesNothing) {
  DriverWindow w;
  // The press lands inside the GUI window and the release outside it, so this shows that the place
  // where a drag begins decides who owns it, even after the pointer has left the GUI.
  w.drag(1, 40, 40, 200, 120);
  EXPECT_EQ(w.controller().target_yaw, kStartYaw);
  EXPECT_EQ(w.controller().target_pitch, kStartPitch);
  w.expect_picture("camera_driver_gui_drag");
}

TEST(CameraDriverWindow, FFramesTheSelectedBox) {
  DriverWindow w;
  w.move_to(160, 150);
  ASSERT_EQ(app_framework_testing::xdotool({"key", "f"}), 0);
  // The box stands at (1, 0, 0), so its position becomes the new focus. isApprox allows for
  // rounding with a relative tolerance, while the radius below is expected to be exactly 1.
  EXPECT_TRUE(app_framework_testing::frames_until(
      w.app, [&] { return w.controller().target_focus.isApprox(Eigen::Vector3f(1, 0, 0)); }));
  EXPECT_EQ(w.controller().target_radius, 1.0f);
  w.expect_picture("camera_driver_focus");
}

}  // namespace
}  // namespace render_toolkit::driver
