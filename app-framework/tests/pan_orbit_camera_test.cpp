/*
 * Tests the orbit camera controller by running a small app frame by frame. A test writes mouse,
 * wheel or key messages, or sets the controller's targets directly, and then updates the app. The
 * controller turns input into targets, keeps them within limits, moves its current values towards
 * them, and writes the camera's transform or orthographic scale. Expected poses come from the same
 * placement function that the controller's values are checked against, or from plain geometry.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/camera/orbit_math.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/window.hpp"

namespace {

using namespace app_framework;
using camera::PanOrbitCamera;
using input::KeyCode;
using input::MouseButton;

constexpr float kPi = std::numbers::pi_v<float>;

// The camera is aimed at an explicit window entity, the same one the input messages carry. Without
// a viewport it covers the whole window.
render::Camera window_camera(ecs::Entity window, std::optional<render::Viewport> viewport = std::nullopt) {
  render::Camera c;
  c.target = render::WindowTarget{window};
  c.viewport = viewport;
  return c;
}

/// An app with an 800×600 primary window, the cursor inside it, and one controller
/// camera drawing to it.
struct ControllerApp {
  app::App app;
  ecs::Entity window;
  ecs::Entity camera;

  // The default pose, 5 units up the Z axis, matches placed() with zero focus, yaw and pitch and a
  // radius of 5. No time plugin is added here, so a test that depends on the frame time must add
  // it and set a fixed step.
  explicit ControllerApp(PanOrbitCamera controller, transform::Transform pose = transform::Transform::from_xyz(0, 0, 5)) {
    app.add_plugins(transform::TransformPlugin{});
    app.add_plugins(input::InputPlugin{});
    app.add_plugins(camera::PanOrbitCameraPlugin{});
    window::Window w;
    w.resolution = window::WindowResolution::logical(800, 600);
    w.cursor_position = window::CursorPosition{400, 300};
    window = app.world().spawn(w, window::PrimaryWindow{});
    camera = app.world().spawn(window_camera(window), pose, controller);
  }
  const PanOrbitCamera& controller() { return *app.world().get<PanOrbitCamera>(camera); }
  PanOrbitCamera& controller_mut() { return *app.world().get_mut<PanOrbitCamera>(camera).value(); }
  const transform::Transform& pose() { return *app.world().get<transform::Transform>(camera); }
  // Input helpers only write messages; nothing reacts until the next update. A button or key stays
  // down across updates until a release is sent.
  void button(MouseButton b, input::ButtonState s) {
    app.world().resource<ecs::Messages<input::MouseButtonInput>>().write({b, s, window});
  }
  void key(KeyCode k, input::ButtonState s) {
    app.world().resource<ecs::Messages<input::KeyboardInput>>().write({k, std::string(), s, window});
  }
  void move(float dx, float dy) { app.world().resource<ecs::Messages<input::MouseMotion>>().write({dx, dy}); }
  void scroll(float lines) {
    app.world().resource<ecs::Messages<input::MouseWheel>>().write({input::MouseScrollUnit::Line, 0, lines, window});
  }
};

// Sets each current value equal to its target, so no smoothing is left over and later movement
// comes from the test's own changes. A controller built without this has no yaw, pitch or radius
// yet and takes them from the camera's pose.
PanOrbitCamera placed(Eigen::Vector3f focus, float yaw, float pitch, float radius) {
  PanOrbitCamera pc;
  pc.focus = pc.target_focus = focus;
  pc.yaw = pc.target_yaw = yaw;
  pc.pitch = pc.target_pitch = pitch;
  pc.radius = pc.target_radius = radius;
  pc.force_update = true;
  return pc;
}

TEST(PanOrbitCamera, FocusYawPitchAndRadiusRoundTripThroughTheTransform) {
  // Z up: the renderer's axes turned so that the second reference axis is +Z.
  const camera::OrbitAxes z_up{Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitZ(), -Eigen::Vector3f::UnitY()};
  // The flag serves twice: it permits the upside-down pose on the way in and is the expected state
  // on the way out.
  struct Case {
    camera::OrbitAxes axes;
    Eigen::Vector3f focus;
    float yaw, pitch, radius;
    bool upside_down;
  };
  // In both sets the third axis is the cross product of the first two: X × Y = Z here, X × Z = −Y
  // above. A left-handed set would mirror the view instead of turning it.
  const camera::OrbitAxes y_up{Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()};
  // The yaws stay within ±π, so an angle recovered from a pose can equal the one that went in. In
  // the last row the pitch of 2.0 passes π/2 ≈ 1.57. The same position is also reached with yaw +
  // π and pitch π − 2.0, so the camera's rotation has to tell the two apart.
  const Case cases[] = {
      {y_up, {0, 0, 0}, 0.0f, 0.0f, 5.0f, false},
      {y_up, {1, -2, 3}, 0.7f, 0.4f, 2.5f, false},
      {y_up, {0, 1, 0}, -2.9f, -1.2f, 0.3f, false},
      {z_up, {4, 0, 1}, 1.1f, -0.6f, 7.0f, false},
      {y_up, {0, 0, 0}, 0.5f, 2.0f, 3.0f, true},  // beyond the top, allowed upside down
  };
  for (const Case& c : cases) {
    // Where a camera with these values stands...
    transform::Transform pose;
    render::Projection projection;
    camera::place_orbit_camera(c.focus, c.axes, c.yaw, c.pitch, c.radius, pose, projection);
    EXPECT_NEAR((pose.translation - c.focus).norm(), c.radius, 1e-5f);
    // ...gives the same values back to a controller that only knows its focus.
    PanOrbitCamera pc;
    pc.focus = c.focus;
    pc.axis = c.axes;
    pc.allow_upside_down = c.upside_down;
    ControllerApp t(pc, pose);
    t.app.update();
    const PanOrbitCamera& got = t.controller();
    // These values are optional and empty until the first update, so they must be checked before
    // they are dereferenced below.
    ASSERT_TRUE(got.yaw && got.pitch && got.radius);
    EXPECT_NEAR(*got.yaw, c.yaw, 1e-5f) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(*got.pitch, c.pitch, 1e-5f) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(*got.radius, c.radius, 1e-5f);
    EXPECT_EQ(got.target_yaw, *got.yaw) << "targets start where the camera is";
    EXPECT_EQ(got.target_pitch, *got.pitch);
    EXPECT_EQ(got.target_radius, *got.radius);
    EXPECT_EQ(got.is_upside_down, c.upside_down);
    // Reading the pose must not disturb it: after the update the camera still stands where it was
    // placed.
    EXPECT_TRUE(t.pose().translation.isApprox(pose.translation, 1e-5f));
    EXPECT_TRUE(t.pose().rotation.isApprox(pose.rotation, 1e-5f));
  }
}

TEST(PanOrbitCamera, AnOrthographicCameraZoomsByItsScaleAndStandsHalfwayBetweenItsPlanes) {
  transform::Transform pose;
  render::Projection projection{render::OrthographicProjection{.scale = 1, .near = 0, .far = 40}};
  camera::place_orbit_camera({1, 0, 0}, {Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()},
                             0, 0, 3, pose, projection);
  EXPECT_EQ(std::get<render::OrthographicProjection>(projection.kind).scale, 3.0f);
  // The planes at 0 and 40 put the camera 20 from the focus, whatever the radius. The radius of 3
  // goes into the scale instead.
  EXPECT_TRUE(pose.translation.isApprox(Eigen::Vector3f(1, 0, 20)));
  // A controller that only knows its focus takes the radius from the scale.
  PanOrbitCamera pc;
  pc.focus = {1, 0, 0};
  ControllerApp t(pc, pose);
  // The projection has to be there before the first update, because from the pose alone the radius
  // would be the distance of 20, not 3.
  t.app.world().insert(t.camera, projection);
  t.app.update();
  EXPECT_EQ(*t.controller().radius, 3.0f);
  t.scroll(1);
  // With no smoothing, one frame carries the scale all the way from 3 to 2.4.
  t.controller_mut().zoom_smoothness = 0;
  t.app.update();
  EXPECT_NEAR(std::get<render::OrthographicProjection>(t.app.world().get<render::Projection>(t.camera)->kind).scale,
              3 * 0.8f, 1e-6f);
  EXPECT_TRUE(t.pose().translation.isApprox(Eigen::Vector3f(1, 0, 20))) << "the distance stays";
}

TEST(PanOrbitCamera, TheCameraReachesItsTargetsWithSmoothingOverFrames) {
  ControllerApp t(placed({0, 0, 0}, 0, 0, 5));
  t.app.add_plugins(app::TimePlugin{});
  // A fixed step makes the smoothing repeatable; with the real clock the fractions expected below
  // would vary from run to run.
  t.app.world().resource<app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds(1'000'000'000 / 30);
  // Lets the controller settle at its starting values before the targets move, so the next update
  // is the first smoothed frame.
  t.app.update();
  PanOrbitCamera& pc = t.controller_mut();
  pc.target_yaw = 1.0f;
  pc.target_radius = 3.0f;
  pc.target_focus = {2, 0, 0};
  // At 30 Hz a frame keeps smoothness² of each gap: orbit and zoom 0.1 → 0.01, pan 0.02 → 0.0004.
  t.app.update();
  // The gap in yaw was 1, leaving 0.99 after one frame. The gap in radius was 2 and comes from
  // above, leaving 3.02, and the focus reaches 1.9992.
  EXPECT_NEAR(*t.controller().yaw, 1.0f - 0.01f, 1e-5f);
  EXPECT_NEAR(*t.controller().radius, 3.0f + 2 * 0.01f, 1e-5f);
  EXPECT_NEAR(t.controller().focus.x(), 2.0f - 2 * 0.0004f, 1e-5f);
  t.app.update();
  t.app.update();
  // Smoothing alone would still leave about 0.000001 of yaw after three frames. Exact equality
  // therefore requires that a tiny remaining gap is closed by taking the target itself.
  EXPECT_EQ(*t.controller().yaw, 1.0f);
  EXPECT_EQ(*t.controller().radius, 3.0f);
  EXPECT_EQ(t.controller().focus, Eigen::Vector3f(2, 0, 0));
  transform::Transform expected;
  render::Projection projection;
  camera::place_orbit_camera({2, 0, 0}, t.controller().axis, 1.0f, 0.0f, 3.0f, expected, projection);
  EXPECT_TRUE(t.pose().translation.isApprox(expected.translation, 1e-6f));
  EXPECT_TRUE(t.pose().rotation.isApprox(expected.rotation, 1e-6f));
}

TEST(PanOrbitCamera, TargetsStayWithinTheLimitsAndPitchWithinAQuarterTurnUnlessUpsideDownIsAllowed) {
  PanOrbitCamera pc = placed({0, 0, 0}, 0, 0, 5);
  // Without smoothing the current values meet the clamped targets in the same frame, so the limits
  // can be read from them directly.
  pc.orbit_smoothness = pc.zoom_smoothness = 0;
  pc.yaw_upper_limit = 0.5f;
  pc.zoom_upper_limit = 8.0f;
  ControllerApp t(pc);
  t.app.update();
  t.controller_mut().target_yaw = 2;
  t.controller_mut().target_pitch = 3;
  t.controller_mut().target_radius = 20;
  t.app.update();
  EXPECT_EQ(*t.controller().yaw, 0.5f);
  // No pitch limit is set, so the stop at π/2 comes from upside-down being disallowed. Once it is
  // allowed, the same target of 3 passes unchanged.
  EXPECT_EQ(*t.controller().pitch, kPi / 2);
  EXPECT_EQ(*t.controller().radius, 8.0f);
  t.controller_mut().allow_upside_down = true;
  t.controller_mut().target_pitch = 3;
  t.app.update();
  EXPECT_EQ(*t.controller().pitch, 3.0f);
  EXPECT_TRUE(t.controller().is_upside_down);
  const transform::Transform before = t.pose();
  // Bad targets must not reach the pose, since a NaN in the current values would persist through
  // each later smoothing step.
  t.controller_mut().target_yaw = std::numeric_limits<float>::quiet_NaN();
  t.controller_mut().target_radius = std::numeric_limits<float>::infinity();
  t.controller_mut().target_focus.x() = std::numeric_limits<float>::quiet_NaN();
  t.app.update();
  EXPECT_EQ(t.controller().target_yaw, 0.5f) << "a target that is not a number is dropped";
  EXPECT_EQ(t.controller().target_radius, 8.0f) << "an infinite radius stops at the upper limit";
  EXPECT_EQ(t.controller().target_focus, Eigen::Vector3f::Zero());
  EXPECT_TRUE(t.pose().translation.allFinite());
  EXPECT_TRUE(t.pose().translation.isApprox(before.translation));
}

TEST(PanOrbitCamera, WheelZoomStopsAtTheSmallestRadius) {
  PanOrbitCamera pc = placed({0, 0, 0}, 0, 0, 2);
  pc.zoom_lower_limit = 0;  // below the controller's own floor
  ControllerApp t(pc);
  t.app.update();
  t.scroll(1);
  t.app.update();
  EXPECT_NEAR(t.controller().target_radius, 2 * 0.8f, 1e-6f) << "one line up zooms in by a fifth";
  // Far more scrolling than needed: the radius must never dip below the floor in a single frame,
  // nor creep past it over many.
  for (int i = 0; i < 40; ++i) {
    t.scroll(3);
    t.app.update();
    EXPECT_GE(*t.controller().radius, camera::kMinRadius);
  }
  EXPECT_EQ(t.controller().target_radius, camera::kMinRadius);
  EXPECT_EQ(*t.controller().radius, camera::kMinRadius);
  EXPECT_NEAR(t.pose().translation.norm(), camera::kMinRadius, 1e-6f);
  t.scroll(-1);
  t.app.update();
  // One line down divides by 0.8, undoing one line up. A floor that reached zero would make this
  // impossible, as no factor could enlarge it again.
  EXPECT_NEAR(t.controller().target_radius, camera::kMinRadius / 0.8f, 1e-6f) << "and zooms out again";
}

TEST(PanOrbitCamera, WithModifierKeysSetMouseOrbitActsOnlyWhileTheKeyIsHeld) {
  PanOrbitCamera pc = placed({0, 0, 0}, 0, 0, 5);
  // Orbit and pan share one key but use different buttons, so a held key alone selects neither.
  pc.modifier_orbit = KeyCode::F12;
  pc.modifier_pan = KeyCode::F12;
  ControllerApp t(pc);
  t.app.update();
  t.button(MouseButton::Left, input::ButtonState::Pressed);
  t.move(100, 0);
  t.app.update();
  EXPECT_EQ(t.controller().target_yaw, 0.0f) << "no key, no orbit";
  t.button(MouseButton::Right, input::ButtonState::Pressed);
  t.move(100, 0);
  t.app.update();
  EXPECT_EQ(t.controller().target_focus, Eigen::Vector3f::Zero()) << "no key, no pan";
  // The left button is still down from before. Releasing the right one leaves orbit as the only
  // drag when the key goes down.
  t.button(MouseButton::Right, input::ButtonState::Released);
  t.key(KeyCode::F12, input::ButtonState::Pressed);
  t.move(100, 30);
  t.app.update();
  // A drag across the 800 px width turns a full circle, across the 600 px height half of one.
  EXPECT_NEAR(t.controller().target_yaw, -2 * kPi * 100 / 800, 1e-6f);
  EXPECT_NEAR(t.controller().target_pitch, kPi * 30 / 600, 1e-6f);
  // The mouse button stays pressed, so releasing the key is the only thing that can end this
  // orbit.
  t.key(KeyCode::F12, input::ButtonState::Released);
  const float yaw = t.controller().target_yaw;
  t.move(100, 0);
  t.app.update();
  EXPECT_EQ(t.controller().target_yaw, yaw) << "key released, orbit stops";
}

TEST(PanOrbitCamera, APanDragMovesTheFocusWithThePointUnderTheCursor) {
  ControllerApp t(placed({0, 0, 0}, 0, 0, 5));
  t.app.update();
  t.button(MouseButton::Right, input::ButtonState::Pressed);
  t.move(60, -30);
  t.app.update();
  // Looking down −Z from +Z: the visible height at the focus is 2·5·tan(fov/2) over 600 px.
  const float per_pixel = 2 * 5 * std::tan(kPi / 8) / 600;
  // One pixel is about 0.0069 units. Dragging right by 60 and up by 30 moves the focus left by
  // 0.414 and down by 0.207, which keeps the grabbed point under the cursor.
  EXPECT_TRUE(t.controller().target_focus.isApprox(Eigen::Vector3f(-60 * per_pixel, -30 * per_pixel, 0), 1e-5f))
      << t.controller().target_focus.transpose();
}

TEST(PanOrbitCamera, TheActiveCameraIsTheOneUnderTheCursorAndStaysDuringADrag) {
  ControllerApp t(placed({0, 0, 0}, 0, 0, 5));
  auto& first = *t.app.world().get_mut<render::Camera>(t.camera).value();
  // The two viewports meet at x = 400, exactly where the cursor starts. A viewport thus includes
  // its left edge and leaves out its right one.
  first.viewport = render::Viewport{0, 0, 400, 600};
  const ecs::Entity second = t.app.world().spawn(
      window_camera(t.window, render::Viewport{400, 0, 400, 600}),
      transform::Transform::from_xyz(0, 0, 5), placed({0, 0, 0}, 0, 0, 5));
  t.app.update();
  const auto& active = t.app.world().resource<camera::ActiveCameraData>();
  EXPECT_EQ(active.entity, second) << "the cursor at x = 400 is in the right half";
  EXPECT_EQ(active.viewport_size, Eigen::Vector2f(400, 600));
  EXPECT_EQ(active.window_size, Eigen::Vector2f(800, 600));
  t.button(MouseButton::Left, input::ButtonState::Pressed);
  // This frame starts the drag while the cursor is still over the second camera; only then does
  // the cursor cross into the first one's half.
  t.app.update();
  t.app.world().get_mut<window::Window>(t.window).value()->cursor_position = window::CursorPosition{100, 300};
  t.move(-300, 0);
  t.app.update();
  EXPECT_EQ(t.app.world().resource<camera::ActiveCameraData>().entity, second) << "the drag keeps its camera";
  // The drag is measured against the camera's own 400 px viewport, not the 800 px window, so 300
  // px gives three quarters of a circle.
  EXPECT_NEAR(t.app.world().get<PanOrbitCamera>(second)->target_yaw, 2 * kPi * 300 / 400, 1e-5f);
  EXPECT_EQ(t.controller().target_yaw, 0.0f);
  t.button(MouseButton::Left, input::ButtonState::Released);
  t.app.update();
  // The release frees the choice in the same frame, and the cursor at x = 100 now picks the first
  // camera.
  EXPECT_EQ(t.app.world().resource<camera::ActiveCameraData>().entity, t.camera);
}

}  // namespace
