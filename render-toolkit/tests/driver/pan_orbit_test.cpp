/*
 * Tests orbit, fly and pan control by feeding cursor, button and key events to an app and reading
 * the controller after each update. A drag takes two frames: the press stores the starting cursor
 * position, and the next frame turns the movement into a change of yaw, pitch or focus. Settings
 * reach a camera during an update, and the tests check when that happens and when it is held back.
 * The last tests call the transform and pan functions directly, without an app.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "support/driver_app.hpp"

namespace render_toolkit::driver::pan_orbit {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::input::KeyCode;
using af::input::MouseButton;

constexpr float kPi = std::numbers::pi_v<float>;

/// Presses `button` at `from` (the drag starts), then moves the cursor to `to`, a frame each.
void drag(render_toolkit_test::DriverApp& app, MouseButton button, Eigen::Vector2f from, Eigen::Vector2f to) {
  // The cursor is placed before the press so that the drag starts at this point. The button is
  // still held on return, and a test that wants a second drag has to release it first.
  app.cursor(from);
  app.button(button, ButtonState::Pressed);
  app.app.update();
  app.cursor(to);
  app.app.update();
}

TEST(PanOrbitDrag, ALeftDragTurnsTheTargetYawByTwoPiPerLogicalWidth) {
  for (const float speed : {1.0f, 0.5f}) {
    render_toolkit_test::DriverApp app;
    app.app.world().resource<NavigateSettings>().orbit_speed = speed;
    const af::ecs::Entity camera = app.spawn_camera();
    // Lets the new camera go through one update before the drag, so the drag meets a controller
    // that is already set up.
    app.app.update();
    // Half of the 800 logical pixels to the right, a quarter of the height down.
    drag(app, MouseButton::Left, {100, 200}, {500, 350});
    // 400 of 800 pixels is half of 2π, so the yaw changes by π, downwards for a drag to the right.
    // The pitch uses π for the full height: 150 of 600 pixels gives π / 4. Both scale with the
    // orbit speed.
    EXPECT_NEAR(app.controller(camera).target_yaw, -kPi * speed, 1e-5f);
    EXPECT_NEAR(app.controller(camera).target_pitch, kPi / 4 * speed, 1e-5f);
  }
}

TEST(PanOrbitDrag, FlyModeTurnsInPlaceWithTheFocusOneRadiusAhead) {
  render_toolkit_test::DriverApp app;
  app.app.world().resource<NavigateSettings>().mode = NavigationMode::Fly;
  const af::ecs::Entity camera = app.spawn_camera({0, 0, 0}, 0, 0, 5);
  app.app.update();
  // A quarter turn: the camera at (0, 0, 5) that looked along −Z now looks along −X.
  drag(app, MouseButton::Left, {100, 300}, {300, 300});
  // 200 of 800 pixels gives π / 2, here with a positive sign, opposite to the orbit drag. The yaw
  // and the focus are checked along with their targets, since in this mode both must be in place
  // within the frame.
  EXPECT_NEAR(*app.controller(camera).yaw, kPi / 2, 1e-5f);
  EXPECT_NEAR(app.controller(camera).target_yaw, kPi / 2, 1e-5f);
  EXPECT_TRUE(app.pose(camera).translation.isApprox(Eigen::Vector3f(0, 0, 5), 1e-5f));
  // The camera stays at (0, 0, 5) and the focus goes 5 units along -X from it, to (-5, 0, 5).
  EXPECT_TRUE(app.controller(camera).focus.isApprox(Eigen::Vector3f(-5, 0, 5), 1e-5f));
  EXPECT_TRUE(app.controller(camera).target_focus.isApprox(Eigen::Vector3f(-5, 0, 5), 1e-5f));
}

TEST(PanOrbitDrag, ShiftWWithTheRightButtonFliesTheFocusAlongTheViewOrTheGround) {
  const float pitch = 0.5f;
  // The view direction of a camera lifted by `pitch`, and its level part.
  const Eigen::Vector3f view(0, -std::sin(pitch), -std::cos(pitch));
  for (const auto& [mode, along] :
       {std::pair(NavigationMode::Orbit, view), std::pair(NavigationMode::Fly, Eigen::Vector3f(0, 0, -1))}) {
    render_toolkit_test::DriverApp app;
    app.app.world().resource<NavigateSettings>().mode = mode;
    const af::ecs::Entity camera = app.spawn_camera({0, 0, 0}, 0, pitch, 5);
    app.key(KeyCode::ShiftLeft, ButtonState::Pressed);
    app.key(KeyCode::KeyW, ButtonState::Pressed);
    app.app.update();
    drag(app, MouseButton::Right, {100, 100}, {150, 180});
    // Taken after the drag, so whatever the drag's own two frames did to the focus does not count.
    // The 0.4 is the travel of the two updates that follow.
    const Eigen::Vector3f before = app.controller(camera).target_focus;
    app.cursor(Eigen::Vector2f(400, 400));  // the mouse moves too, and is ignored
    app.app.update();
    app.app.update();
    EXPECT_TRUE((app.controller(camera).target_focus - before).isApprox(0.4f * along, 1e-5f))
        << (app.controller(camera).target_focus - before).transpose();
  }
}

TEST(PanOrbitDrag, ARightDragMovesTheFocusInTheViewPlane) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity camera = app.spawn_camera({0, 0, 0}, 0, 0, 2);
  app.app.update();
  drag(app, MouseButton::Right, {400, 300}, {480, 300});
  // local x = −dx · radius · fov · aspect / width = −80 · 2 · (π/4) · (4/3) / 800.
  const float expected = -80.0f * 2 * (kPi / 4) * (800.0f / 600.0f) / 800.0f;
  EXPECT_NEAR(app.controller(camera).target_focus.x(), expected, 1e-5f);
  EXPECT_NEAR(app.controller(camera).target_focus.y(), 0.0f, 1e-6f);
}

TEST(PanOrbitDrag, ControlBlocksADragStart) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity camera = app.spawn_camera();
  app.key(KeyCode::ControlLeft, ButtonState::Pressed);
  app.app.update();
  drag(app, MouseButton::Left, {100, 300}, {500, 300});
  // The press stored no starting position, so the movement after it has nothing to be measured
  // from and the yaw stays at 0.
  EXPECT_FALSE(app.app.world().resource<CameraMouseState>().last_cursor_pos);
  EXPECT_EQ(app.controller(camera).target_yaw, 0.0f);
}

TEST(PanOrbitDrag, LeavingTheWindowEndsTheDragUntilTheNextPress) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity camera = app.spawn_camera();
  app.app.update();
  drag(app, MouseButton::Left, {100, 300}, {200, 300});
  const float turned = app.controller(camera).target_yaw;
  app.cursor(std::nullopt);
  app.app.update();
  EXPECT_FALSE(app.app.world().resource<CameraMouseState>().last_cursor_pos);
  EXPECT_FALSE(app.app.world().resource<CameraMouseState>().button);
  app.cursor(Eigen::Vector2f(600, 300));  // back in, the button still held
  // Holding the button does not resume the drag. Otherwise the jump from x = 200 to x = 600 would
  // turn the camera by a large step.
  app.app.update();
  EXPECT_EQ(app.controller(camera).target_yaw, turned);
  // The release comes first so that the next press counts as a new one and may start a drag.
  app.button(MouseButton::Left, ButtonState::Released);
  app.app.update();
  drag(app, MouseButton::Left, {600, 300}, {700, 300});
  // The second drag covers 100 of 800 pixels, so it adds -π / 4 to the yaw kept from the first.
  EXPECT_NEAR(app.controller(camera).target_yaw, turned - 2 * kPi * 100 / 800, 1e-5f);
}

TEST(PanOrbitSettings, TwoControllerCamerasKeepTheSettingsDirty) {
  render_toolkit_test::DriverApp app;
  app.spawn_camera();
  app.spawn_camera();
  for (int i = 0; i < 3; ++i) app.app.update();
  // Settings are handed to a single controller camera. With two there is none to pick, and the
  // flag stays set so that they are not lost.
  EXPECT_TRUE(app.app.world().resource<NavigateSettings>().dirty);
}

TEST(PanOrbitSettings, ANewCameraGetsTheSpeedsAndF12ModifiersOnlyWithoutAnOrbitModifier) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity first = app.spawn_camera();
  app.app.update();
  EXPECT_FALSE(app.app.world().resource<NavigateSettings>().dirty);
  EXPECT_EQ(app.controller(first).modifier_orbit, KeyCode::F12);
  EXPECT_EQ(app.controller(first).modifier_pan, KeyCode::F12);
  EXPECT_TRUE(app.controller(first).allow_upside_down);

  auto& settings = app.app.world().resource<NavigateSettings>();
  settings.orbit_speed = 2.0f;
  settings.pan_speed = 3.0f;
  // The first camera goes before the second is spawned, so there is still just one and the
  // settings can be applied.
  app.app.world().despawn(first);
  const af::ecs::Entity second = app.spawn_camera();
  // One orbit modifier set in advance is enough to leave both modifiers alone: orbit stays at G
  // and pan stays empty. The speeds are applied regardless.
  app.controller_mut(second).modifier_orbit = KeyCode::KeyG;
  app.app.update();
  EXPECT_EQ(app.controller(second).orbit_sensitivity, 2.0f);
  EXPECT_EQ(app.controller(second).pan_sensitivity, 3.0f);
  EXPECT_EQ(app.controller(second).modifier_orbit, KeyCode::KeyG);
  EXPECT_EQ(app.controller(second).modifier_pan, std::nullopt);
}

TEST(ApplyOrbitTransform, AnOrthographicCameraSitsHalfwayBetweenItsPlanesWithScaleRadius) {
  af::render::Projection projection{af::render::OrthographicProjection{1.0f, 2.0f, 10.0f}};
  af::transform::Transform pose = af::transform::Transform::from_xyz(9, 9, 9);
  pose.scale = {2, 2, 2};
  // The planes are at 2 and 10, so the camera sits (2 + 10) / 2 = 6 from the focus. The radius of
  // 3 becomes the projection's scale and does not affect the distance: (1, 0, 0) + 6 along +X =
  // (7, 0, 0).
  apply_orbit_transform({1, 0, 0}, {Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()},
                        pose, projection, kPi / 2, 0, 3);
  EXPECT_EQ(std::get<af::render::OrthographicProjection>(projection.kind).scale, 3.0f);
  // Yaw a quarter turn: the back axis +Z turns to +X, 6 from the focus.
  EXPECT_TRUE(pose.translation.isApprox(Eigen::Vector3f(7, 0, 0), 1e-5f));
  // The pose came in with a scale of 2, which must not survive.
  EXPECT_EQ(pose.scale, Eigen::Vector3f::Ones());
}

TEST(Pan, MarksTheFocusWithARedSphere) {
  af::camera::PanOrbitCamera controller;
  controller.radius = controller.target_radius = 1;
  controller.focus = {1, 2, 3};
  af::transform::Transform pose;
  af::render::Projection projection{af::render::PerspectiveProjection{}};
  af::gizmos::GizmoBuffer gizmos;
  pan(controller, pose, projection, Eigen::Vector2f(100, 100), 1, {}, NavigateSettings{}, false, gizmos, 0, 0);
  // Without this check an empty buffer would let the loop below pass with nothing tested.
  ASSERT_FALSE(gizmos.segments().empty());
  for (const af::gizmos::GizmoSegment& s : gizmos.segments()) {
    EXPECT_NEAR((s.start - controller.focus).norm(), 0.1f, 1e-5f);
    EXPECT_EQ(s.start_color, (af::render::LinearRgba{1, 0, 0, 1}));
  }
  // Without a viewport size nothing moves and nothing is drawn.
  af::gizmos::GizmoBuffer none;
  controller.target_focus = {0, 0, 0};
  // The movement of 10 is there on purpose: it would shift the focus if the viewport size were
  // known.
  pan(controller, pose, projection, std::nullopt, 1, {}, NavigateSettings{}, false, none, 10, 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(controller.target_focus, Eigen::Vector3f::Zero());
}

}  // namespace
}  // namespace render_toolkit::driver::pan_orbit
