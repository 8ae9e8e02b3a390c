// Which camera the orbit controller's mouse input drives with editor viewports: two
// viewports side by side in a window of scale factor 2, each showing a window camera
// of its own, with the pointer over them and a drag or a wheel step.

#include <numbers>
#include <optional>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/visual/camera/multibody_camera_viewport_plugin.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::visual::camera {
namespace {

namespace af = app_framework;
using af::camera::ActiveCameraData;
using af::camera::PanOrbitCamera;
using af::ecs::Entity;
using render_toolkit::spawn::camera::WindowCamera;
using velkora_editor::viewport::ViewportCameraBinding;
using velkora_editor::viewport::ViewportFrame;

// Builds a window with two viewports and an orbit camera for each, writes one drag or one wheel
// step, runs a single frame and reads which camera was driven. RoutingCase holds the switches and
// the expected result, ViewportApp turns them into entities, and the test compares both the
// ActiveCameraData record and the controllers' targets. The record tells which camera was chosen
// and with which sizes; the targets tell whether the input really reached that camera and no
// other.
constexpr float pi = std::numbers::pi_v<float>;
// Starting values of both controllers; a camera that was not driven must still have them after the
// frame.
constexpr float kYaw = 0.3f, kRadius = 5.0f;

enum class Driven { None, Left, Right };

// Filled by position in the table, with the rarer switches last so that plain rows can leave them
// out. Hovering decides while no button is held, and input ownership decides during a drag.
struct RoutingCase {
  const char* name;
  bool left_hovered, right_hovered, left_owns, right_owns;
  /// A left drag of 40 logical pixels (else one wheel line).
  bool dragging;
  Driven driven;
  /// The driven viewport's size, logical pixels.
  Eigen::Vector2f viewport_size = Eigen::Vector2f::Zero();
  /// The right camera keeps a 1 : 1 aspect inside its 400 × 300 viewport.
  bool right_fits_square = false;
  /// The right camera is drawn through the left viewport.
  bool right_owned_elsewhere = false;
  bool right_inactive = false;
  // Leaves the right viewport with the empty binding it was spawned with.
  bool right_unbound = false;
};

/// A window 1600 × 1200 physical pixels at scale factor 2 (800 × 600 logical) with the
/// pointer inside, viewports over its left and right top quarters.
struct ViewportApp {
  explicit ViewportApp(const RoutingCase& c) {
    app.add_plugins(af::transform::TransformPlugin{});
    app.add_plugins(af::input::InputPlugin{});
    app.add_plugins(af::camera::PanOrbitCameraPlugin{});
    app.add_plugins(MultibodyCameraViewportPlugin{});
    af::window::Window w;
    w.resolution.physical_width = 1600;
    w.resolution.physical_height = 1200;
    w.resolution.base_scale_factor = 2.0f;
    w.cursor_position = af::window::CursorPosition{200, 150};
    window = app.world().spawn(w, af::window::PrimaryWindow{});

    // Hovering and ownership come from the case as components and are not worked out from the
    // pointer position set above.
    left_view = viewport({0, 0}, c.left_hovered, c.left_owns, false);
    right_view = viewport({400, 0}, c.right_hovered, c.right_owns, c.right_fits_square);
    left = camera(left_view, std::nullopt);
    // In this case the right viewport is still bound to the right camera, but the camera names the
    // left viewport as the one it is shown in. The two links disagree, and the camera must not be
    // driven.
    right = camera(c.right_owned_elsewhere ? left_view : right_view,
                   c.right_fits_square ? std::optional(Eigen::Vector2f(64, 64)) : std::nullopt);
    // Viewport and camera refer to each other, so the viewports are spawned first with an empty
    // binding, the cameras take their ids, and the bindings are filled in last.
    bind(left_view, left);
    if (!c.right_unbound) bind(right_view, right);
    if (c.right_inactive) app.world().get_mut<af::render::Camera>(right)->get_mut().is_active = false;
  }

  Entity viewport(af::tiles::Vec2 at, bool hovered, bool owner, bool lock_aspect) {
    // The rectangle runs from the given corner over 400 × 300 logical pixels, half of the window
    // each way.
    const ViewportFrame frame{window, {at, {at.x + 400, at.y + 300}}, lock_aspect};
    const Entity v = app.world().spawn(velkora_editor::viewport::ViewportState{}, velkora_editor::view::ViewActive{},
                                       frame, ViewportCameraBinding{});
    if (hovered) app.world().insert(v, velkora_editor::view::ViewHovered{});
    if (owner) app.world().insert(v, velkora_editor::view::ViewInputOwner{});
    return v;
  }
  Entity camera(Entity shown_in, std::optional<Eigen::Vector2f> aspect_size) {
    af::render::Camera engine_camera;
    engine_camera.target = af::render::WindowTarget{window};
    PanOrbitCamera controller;
    // Current and target values start equal, so no movement is under way and a changed target can
    // only come from the input.
    controller.yaw = controller.target_yaw = kYaw;
    controller.pitch = controller.target_pitch = 0.0f;
    controller.radius = controller.target_radius = kRadius;
    return app.world().spawn(engine_camera, controller, WindowCamera{shown_in, aspect_size});
  }
  void bind(Entity viewport, Entity camera) {
    app.world().insert(viewport, ViewportCameraBinding{ViewportCameraBinding::Direct{camera}});
  }

  af::app::App app;
  Entity window, left_view, right_view, left, right;
};

TEST(SyncCameraInput, OnlyTheOneViewportThatQualifiesDrivesItsCameraWithLogicalSizes) {
  const Eigen::Vector2f quarter(400, 300);
  const std::vector<RoutingCase> cases{
      {"two hovered viewports and no button drive nothing", true, true, false, false, false, Driven::None},
      {"the one hovered viewport takes the wheel", false, true, true, false, false, Driven::Right, quarter},
      {"a held button goes to the input owner, not the hovered one", true, false, false, true, true, Driven::Right,
       quarter},
      {"two input owners drive nothing", true, false, true, true, true, Driven::None},
      // 800 × 600 physical pixels fitted to 1 : 1 are 600 × 600, 300 × 300 logical.
      {"a locked aspect fits the viewport first", false, false, false, true, true, Driven::Right, {300, 300}, true},
      {"a camera drawn through another viewport", false, false, false, true, true, Driven::None, {}, false, true},
      {"an inactive camera", false, false, false, true, true, Driven::None, {}, false, false, true},
      {"an unbound viewport", false, true, false, false, false, Driven::None, {}, false, false, false, true},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each row keeps a pressed button or an unread message from leaking into the
    // next.
    ViewportApp t(c);
    auto& world = t.app.world();
    if (c.dragging) {
      // The press and the motion go into the same frame: motion counts as a drag only while the
      // button is held.
      world.resource<af::ecs::Messages<af::input::MouseButtonInput>>().write(
          {af::input::MouseButton::Left, af::input::ButtonState::Pressed, t.window});
      world.resource<af::ecs::Messages<af::input::MouseMotion>>().write({40, 0});
    } else {
      world.resource<af::ecs::Messages<af::input::MouseWheel>>().write({af::input::MouseScrollUnit::Line, 0, 1, t.window});
    }
    t.app.update();

    const ActiveCameraData& record = world.resource<ActiveCameraData>();
    // Has to hold in every row, including those that drive nothing.
    EXPECT_TRUE(record.manual);
    const std::optional<Entity> driven =
        c.driven == Driven::None ? std::nullopt : std::optional(c.driven == Driven::Left ? t.left : t.right);
    EXPECT_EQ(record.entity, driven);
    if (driven) {
      EXPECT_EQ(record.viewport_size, c.viewport_size);
      EXPECT_EQ(record.window_size, Eigen::Vector2f(800, 600));
    } else {
      // Both sizes are cleared along with the entity, so the record never pairs "no camera" with
      // the measures of a viewport.
      EXPECT_EQ(record.viewport_size, std::nullopt);
      EXPECT_EQ(record.window_size, std::nullopt);
    }
    // Both cameras are checked, so input that reached the wrong one, or both, is caught as well.
    for (const Entity camera : {t.left, t.right}) {
      const PanOrbitCamera& controller = *world.get<PanOrbitCamera>(camera);
      // An empty optional equals no entity, so in the rows that drive nothing this is false for
      // both cameras.
      const bool moved = driven == camera;
      // A drag across the viewport's whole width is a full turn; a wheel line scales by 0.8.
      const float yaw = moved && c.dragging ? kYaw - 2 * pi * 40 / c.viewport_size.x() : kYaw;
      const float radius = moved && !c.dragging ? kRadius * 0.8f : kRadius;
      // With a viewport 400 wide the drag turns by 2π · 40 / 400 ≈ 0.628, from 0.3 to about
      // −0.328. Fitted to 300 it turns by about 0.838, to −0.538, so a wrong viewport size shows
      // here too. A wheel step takes the radius from 5 to 4.
      EXPECT_FLOAT_EQ(controller.target_yaw, yaw);
      EXPECT_FLOAT_EQ(controller.target_radius, radius);
    }
  }
}

}  // namespace
}  // namespace tarvenapp::visual::camera
