/*
 * Drives the wheel's field-of-view control and the F key's auto focus with synthetic key and
 * scroll input, then reads the camera's controller and projection back. Input takes effect only
 * when the app updates, so the input tests queue an event, run a frame and then check. The
 * expected numbers start from the state of a freshly spawned camera: radius 5, focus at the origin
 * and, in perspective, a 45° field of view. The last test applies the focus command straight to
 * the world, with no input and no frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "render_toolkit/driver/auto_focus.hpp"
#include "render_toolkit/driver/mouse_wheel_fov.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "support/driver_app.hpp"

namespace render_toolkit::driver {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::input::KeyCode;

// The projection stores its angle in radians, hence the factor 180/π. std::get throws when the
// camera holds another kind of projection, so the orthographic case must not come through here.
float fov_degrees(render_toolkit_test::DriverApp& app, af::ecs::Entity camera) {
  return std::get<af::render::PerspectiveProjection>(app.app.world().get<af::render::Projection>(camera)->kind).fov *
         57.29578f;
}

TEST(MouseWheelFov, ControlAndTheWheelChangeTheFieldOfViewTwoDegreesAUnitWithinItsRange) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity camera = app.spawn_camera();
  // A value other than the 1.0 a new controller has, so the check after each step can tell a
  // setting left alone from one put back to its default.
  app.controller_mut(camera).zoom_sensitivity = 0.7f;
  // Pressed once and not released, so Control counts as held through all the steps below.
  app.key(KeyCode::ControlLeft, ButtonState::Pressed);
  app.app.update();
  struct Step {
    float lines;
    float degrees;
  };
  // From 45°: up narrows the view, down widens it, and it stops at 10° and 120°.
  for (const Step& step : {Step{3, 39}, Step{-2, 43}, Step{20, 10}, Step{-100, 120}}) {
    // The steps share one camera and build on each other: 45 − 3·2 = 39, 39 + 2·2 = 43, then 43 −
    // 40 = 3 stops at 10, and 10 + 200 = 210 stops at 120.
    app.scroll(step.lines);
    app.app.update();
    EXPECT_NEAR(fov_degrees(app, camera), step.degrees, 1e-3f);
    // An unchanged radius shows that the wheel went to the field of view alone and did not zoom as
    // well.
    EXPECT_EQ(app.controller(camera).target_radius, 5.0f);
    EXPECT_EQ(app.controller(camera).zoom_sensitivity, 0.7f);
  }
}

TEST(MouseWheelFov, WithoutControlTheControllerZooms) {
  render_toolkit_test::DriverApp app;
  const af::ecs::Entity camera = app.spawn_camera();
  app.app.update();
  app.scroll(1);
  app.app.update();
  // Only the direction is checked: scrolling up brings the camera nearer, by whatever amount the
  // controller chooses.
  EXPECT_LT(app.controller(camera).target_radius, 5.0f);
  EXPECT_NEAR(fov_degrees(app, camera), 45.0f, 1e-4f);
}

TEST(MouseWheelFov, AWheelTheGuiOwnsAndAnOrthographicCameraChangeNothing) {
  struct Case {
    const char* name;
    bool gui_wants_pointer;
    bool control;
    bool orthographic;
  };
  for (const Case& c : {Case{"the GUI wants the pointer", true, false, false},
                        Case{"the GUI wants the pointer, Control held", true, true, false},
                        Case{"orthographic with Control", false, true, true}}) {
    SCOPED_TRACE(c.name);
    render_toolkit_test::DriverApp app;
    app.app.world().spawn(af::gui::PrimaryGuiContext{});
    app.app.world().init_resource<af::gui::GuiWantsInput>().wants_pointer = c.gui_wants_pointer;
    const af::render::Projection projection =
        c.orthographic ? af::render::Projection{af::render::OrthographicProjection{}}
                       : af::render::Projection{af::render::PerspectiveProjection{}};
    const af::ecs::Entity camera = app.spawn_camera({0, 0, 0}, 0, 0, 5, projection);
    if (c.control) app.key(KeyCode::ControlRight, ButtonState::Pressed);
    app.app.update();
    app.scroll(2);
    app.app.update();
    EXPECT_EQ(app.controller(camera).target_radius, 5.0f);
    EXPECT_EQ(app.controller(camera).zoom_sensitivity, 1.0f);
    // The two kinds keep their size in different fields: the angle for perspective, the scale for
    // orthographic, where 5 equals the radius passed to spawn_camera.
    if (!c.orthographic) EXPECT_NEAR(fov_degrees(app, camera), 45.0f, 1e-4f);
    else EXPECT_EQ(std::get<af::render::OrthographicProjection>(app.app.world().get<af::render::Projection>(camera)->kind).scale, 5.0f);
  }
}

/// Selected boxes at `positions` (and an unselected one far away).
void select_at(render_toolkit_test::DriverApp& app, std::initializer_list<Eigen::Vector3f> positions) {
  for (const Eigen::Vector3f& p : positions) {
    af::transform::GlobalTransform global;
    global.affine.translation() = p;
    app.app.world().spawn(scene_selection::ScenePickSelection{true}, global);
  }
  // If the selection flag were ignored, this box at x = 100 would pull the focus far off and
  // enlarge the radius.
  af::transform::GlobalTransform far;
  far.affine.translation() = Eigen::Vector3f(100, 0, 0);
  app.app.world().spawn(scene_selection::ScenePickSelection{false}, far);
}

TEST(AutoFocus, FFramesTheSelection) {
  struct Case {
    std::initializer_list<Eigen::Vector3f> selected;
    Eigen::Vector3f focus;
    float radius;
  };
  // A lone box has no extent, yet the radius comes out as 1 and not 0. Boxes at x = −3 and x = 3
  // centre on (0, 1, 0), and the radius of 6 equals the distance between them.
  for (const Case& c : {Case{{{1, 2, 3}}, {1, 2, 3}, 1.0f}, Case{{{-3, 1, 0}, {3, 1, 0}}, {0, 1, 0}, 6.0f}}) {
    render_toolkit_test::DriverApp app;
    const af::ecs::Entity camera = app.spawn_camera();
    select_at(app, c.selected);
    app.app.update();
    EXPECT_EQ(app.controller(camera).target_radius, 5.0f);  // nothing without F
    app.key(KeyCode::KeyF, ButtonState::Pressed);
    app.app.update();
    EXPECT_TRUE(app.controller(camera).target_focus.isApprox(c.focus, 1e-6f));
    EXPECT_EQ(app.controller(camera).target_radius, c.radius);
  }
}

TEST(AutoFocus, FDoesNothingWhileTheGuiWantsTheKeyboard) {
  render_toolkit_test::DriverApp app;
  app.app.world().spawn(af::gui::PrimaryGuiContext{});
  app.app.world().init_resource<af::gui::GuiWantsInput>().wants_keyboard = true;
  const af::ecs::Entity camera = app.spawn_camera();
  // A box off the origin, so a focus that did move would differ from zero, and the radius would
  // drop from 5 to the 1 that a lone box gives.
  select_at(app, {{4, 0, 0}});
  app.app.update();
  app.key(KeyCode::KeyF, ButtonState::Pressed);
  app.app.update();
  EXPECT_EQ(app.controller(camera).target_focus, Eigen::Vector3f::Zero());
  EXPECT_EQ(app.controller(camera).target_radius, 5.0f);
}

TEST(AutoFocus, TheCommandAimsTheFirstControllerCamera) {
  render_toolkit_test::DriverApp app;
  // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
  // With no camera to aim, apply still returns true.
  EXPECT_TRUE((auto_focus::CameraAutoFocus{{1, 1, 1}, 9}.apply(app.app.world())));  // no camera: nothing happens
  const af::ecs::Entity camera = app.spawn_camera();
  ASSERT_TRUE((auto_focus::CameraAutoFocus{{1, 2, 3}, 4}.apply(app.app.world())));
  // Read without an update in between, since apply writes the controller's targets at once.
  EXPECT_EQ(app.controller(camera).target_focus, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(app.controller(camera).target_radius, 4.0f);
}

}  // namespace
}  // namespace render_toolkit::driver
