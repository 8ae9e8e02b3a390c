// Dragging the humanoid's torso with injected Ctrl and mouse input, seen by a system
// camera at (3, 0, 1.3) that looks along −X with +Z up through a 200 × 100 window. The
// camera's vertical field of view is π/4, so a pixel dy above the centre row looks up by
// atan((dy / 50)·tan(π/8)), and the torso capsule (radius 0.07 about the Y axis through
// (0, 0, 1.3)) is first met at x = 0.07 by the centre ray.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/physdrag/phys_drag.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::physdrag {
namespace {

namespace af = app_framework;
using af::gizmos::DefaultGizmoConfigGroup;
using af::gizmos::GizmoSegment;
using af::input::ButtonState;
using tarvensim::plugins::pickdrag::PickDrager;
using velkora_editor::editor::PlayState;

const float kTanHalfFov = std::tan(std::numbers::pi_v<float> / 8.0f);
/// Where the centre ray meets the torso, and so the drag plane x = 0.07.
const Eigen::Vector3f kTorsoFront{0.07f, 0.0f, 1.3f};

/// A camera at `eye` whose view axes (X right, Y up, Z back) are the given world axes.
af::transform::GlobalTransform camera_pose(const Eigen::Vector3f& eye, const Eigen::Vector3f& right,
                                           const Eigen::Vector3f& up) {
  af::transform::GlobalTransform pose;
  pose.affine.linear() << right, up, right.cross(up);
  pose.affine.translation() = eye;
  return pose;
}
const af::transform::GlobalTransform kFront = camera_pose({3, 0, 1.3f}, Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ());
/// Orbited a quarter turn about the torso: at (0, 3, 1.3), looking along −Y.
const af::transform::GlobalTransform kSide = camera_pose({0, 3, 1.3f}, -Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitZ());

/// The point `dy` pixels above the window's centre on the plane x = 0.07, seen from the
/// front camera 2.93 in front of it: z = 1.3 + 2.93·(dy / 50)·tan(π/8).
Eigen::Vector3f on_front_plane(float dy) { return {0.07f, 0.0f, 1.3f + 2.93f * (dy / 50.0f) * kTanHalfFov}; }

struct DragApp {
  DragApp() {
    app.add_plugins(af::input::InputPlugin{});
    app.add_plugins(af::gizmos::GizmoPlugin{});
    app.add_plugins(PhysDragPlugin{});
    velkora_editor::editor::Editor editor;
    editor.play_state = PlayState::Playing;
    app.insert_resource(std::move(editor));

    // Two worlds of the humanoid, stepped once so that world 0 can be ray cast.
    tarvensim::TarvenSim sim = tarvenapp_test::sim_of(tarvenapp_test::humanoid_model(), 2);
    sim.model->store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>()->report_flags.workspace =
        true;
    EXPECT_TRUE(sim.step().has_value());
    app.insert_resource(std::move(sim));

    af::window::Window shown;
    shown.resolution = af::window::WindowResolution::logical(200, 100);
    window = app.world().spawn(std::move(shown), af::window::PrimaryWindow{});
    af::render::Camera lens;
    lens.target = af::render::WindowTarget{window};
    camera = app.world().spawn(std::move(lens), af::render::Projection{af::render::PerspectiveProjection{}}, kFront,
                               render_toolkit::spawn::camera::SystemCamera{});
    point_at(0);
  }

  /// The cursor `dy` pixels above the centre of the window.
  void point_at(float dy) {
    app.world().get_mut<af::window::Window>(window).value()->cursor_position = af::window::CursorPosition{100, 50 - dy};
  }
  void ctrl(ButtonState state) {
    app.world().resource<af::ecs::Messages<af::input::KeyboardInput>>().write(
        {af::input::KeyCode::ControlLeft, std::monostate{}, state, window});
  }
  void left(ButtonState state) {
    app.world().resource<af::ecs::Messages<af::input::MouseButtonInput>>().write(
        {af::input::MouseButton::Left, state, window});
  }
  /// Ctrl held, then a left press, in one frame.
  void grab() {
    ctrl(ButtonState::Pressed);
    left(ButtonState::Pressed);
    app.update();
  }
  void orbit_to(const af::transform::GlobalTransform& pose) {
    *app.world().get_mut<af::transform::GlobalTransform>(camera).value() = pose;
  }
  void play_state(PlayState state) { app.world().resource<velkora_editor::editor::Editor>().play_state = state; }

  tarvensim::TarvenSim& sim() { return app.world().resource<tarvensim::TarvenSim>(); }
  tarvensim_core::data::InstanceState& world(std::size_t i) { return sim().instances.instances.at(i).state; }
  const PickDrager* drag(std::size_t i) { return world(i).try_get<PickDrager>(); }
  const PhysDragger& dragger() { return app.world().resource<PhysDragger>(); }
  const DesktopDragState& state() { return app.world().resource<DesktopDragState>(); }
  std::vector<GizmoSegment> segments() { return app.world().resource<af::gizmos::Gizmos<DefaultGizmoConfigGroup>>().segments(); }
  /// World 0's grabbed link's frame (world to link rotation, origin).
  const velkora_math::spatial::transform::PluckerTransform& link_frame(std::size_t i) {
    return world(i).get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms.at(*drag(i)->link);
  }
  Eigen::Vector3f torso(std::size_t i) {
    return tarvensim_hl::model::SceneTreeViewer(*sim().model).get_link_by_name("torso").get_pose(world(i)).position;
  }

  af::app::App app;
  af::ecs::Entity window;
  af::ecs::Entity camera;
};

void expect_near(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected, float tolerance) {
  EXPECT_LT((actual - expected).norm(), tolerance) << actual.transpose() << " vs " << expected.transpose();
}

TEST(PhysDrag, CtrlAndALeftPressOnTheTorsoGrabsItThereInWorldZeroAlone) {
  DragApp drag;
  drag.grab();
  ASSERT_TRUE(drag.state().dragging);
  expect_near(drag.state().anchor, kTorsoFront, 2e-3f);
  EXPECT_TRUE(drag.state().camera_transform == kFront);
  const PickDrager* grabbed = drag.drag(0);
  ASSERT_NE(grabbed, nullptr);
  ASSERT_TRUE(grabbed->link.has_value());
  // The grabbed link is the torso: its frame sits where the torso's pose does.
  expect_near(drag.link_frame(0).translation, drag.torso(0), 1e-6f);
  EXPECT_EQ(drag.drag(1), nullptr) << "world 1 is never picked";
}

TEST(PhysDrag, APickRayShorterThanTheWayToTheTorsoGrabsNothing) {
  // The centre ray leaves the near plane 0.1 in front of the eye, 2.83 from the torso.
  struct Case {
    float length;
    bool grabbed;
  };
  for (const Case& c : {Case{2.8f, false}, Case{2.9f, true}}) {
    SCOPED_TRACE(c.length);
    DragApp drag;
    drag.app.world().resource<PhysDragger>().max_pick_distance = c.length;
    drag.grab();
    EXPECT_EQ(drag.state().dragging, c.grabbed);
    EXPECT_EQ(drag.drag(0) != nullptr, c.grabbed);
  }
}

TEST(PhysDrag, TheTargetFollowsTheCursorOnTheStartCamerasPlaneAlsoAfterAnOrbit) {
  DragApp drag;
  drag.grab();
  drag.point_at(20);
  drag.app.update();
  ASSERT_TRUE(drag.dragger().target.has_value());
  expect_near(*drag.dragger().target, on_front_plane(20), 2e-4f);
  expect_near(drag.drag(0)->target, on_front_plane(20), 2e-4f);

  // Seen from the side, the cursor 30 pixels up would sit on another plane; the drag
  // keeps the front camera's rays and plane.
  drag.orbit_to(kSide);
  drag.point_at(30);
  drag.app.update();
  expect_near(*drag.dragger().target, on_front_plane(30), 2e-4f);
  expect_near(drag.drag(0)->target, on_front_plane(30), 2e-4f);
  EXPECT_EQ(drag.drag(1), nullptr);
}

TEST(PhysDrag, LettingGoOfCtrlOrTheButtonEndsTheDragAndClearsWorldZerosData) {
  struct Case {
    const char* name;
    void (DragApp::*let_go)(ButtonState);
  };
  for (const Case& c : {Case{"ctrl", &DragApp::ctrl}, Case{"left button", &DragApp::left}}) {
    SCOPED_TRACE(c.name);
    DragApp drag;
    drag.grab();
    drag.point_at(20);
    drag.app.update();
    (drag.*c.let_go)(ButtonState::Released);
    drag.app.update();
    EXPECT_FALSE(drag.state().dragging);
    EXPECT_EQ(drag.dragger().target, std::nullopt);
    ASSERT_NE(drag.drag(0), nullptr);
    EXPECT_EQ(drag.drag(0)->link, std::nullopt);
    EXPECT_EQ(drag.drag(0)->target, Eigen::Vector3f::Zero());
    // The cursor moving on sends nothing more.
    drag.point_at(30);
    drag.app.update();
    EXPECT_EQ(drag.drag(0)->target, Eigen::Vector3f::Zero());
  }
}

TEST(PhysDrag, ACtrlClickOnEmptySpaceWithoutCtrlOutsideTheWindowOrWithTwoSystemCamerasStartsNothing) {
  struct Case {
    const char* name;
    float dy;
    bool with_ctrl;
    bool cursor_inside;
    bool second_camera;
  };
  const Case cases[] = {
      {"the sky above the humanoid", 50, true, true, false},
      {"the torso without ctrl", 0, false, true, false},
      {"the cursor outside the window", 0, true, false, false},
      {"two system cameras", 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragApp drag;
    drag.point_at(c.dy);
    if (!c.cursor_inside) drag.app.world().get_mut<af::window::Window>(drag.window).value()->cursor_position.reset();
    if (c.second_camera)
      drag.app.world().spawn(af::render::Camera{}, af::render::Projection{}, kSide,
                             render_toolkit::spawn::camera::SystemCamera{});
    if (c.with_ctrl) drag.ctrl(ButtonState::Pressed);
    drag.left(ButtonState::Pressed);
    drag.app.update();
    drag.app.update();
    EXPECT_FALSE(drag.state().dragging);
    EXPECT_EQ(drag.dragger().target, std::nullopt);
    EXPECT_EQ(drag.drag(0), nullptr);
    EXPECT_TRUE(drag.app.world().resource<af::ecs::Messages<DragTargetEvent>>().empty());
  }
}

TEST(PhysDrag, WithTheEditorStoppedNothingRuns) {
  DragApp stopped;
  stopped.play_state(PlayState::Editor);
  stopped.grab();
  EXPECT_FALSE(stopped.state().dragging);
  EXPECT_EQ(stopped.drag(0), nullptr);

  // A drag in progress is neither moved nor refreshed while stopped.
  DragApp paused_drag;
  paused_drag.grab();
  paused_drag.point_at(20);
  paused_drag.app.update();
  paused_drag.play_state(PlayState::Editor);
  paused_drag.world(0).try_get_mut<PickDrager>()->target = Eigen::Vector3f(5, 5, 5);
  paused_drag.point_at(30);
  paused_drag.app.update();
  expect_near(*paused_drag.dragger().target, on_front_plane(20), 2e-4f);
  EXPECT_EQ(paused_drag.drag(0)->target, Eigen::Vector3f(5, 5, 5));
}

TEST(PhysDrag, TheGizmosHoldTheGreenAnchorTheRedTargetAndTheRedLineWhileLinesAreOn) {
  for (const bool lines : {true, false}) {
    SCOPED_TRACE(lines);
    DragApp drag;
    drag.app.world().resource<af::gizmos::GizmoConfigStore>().config<DefaultGizmoConfigGroup>().enabled = lines;
    drag.grab();
    drag.point_at(20);
    drag.app.update();
    const Eigen::Vector3f target = drag.drag(0)->target;
    const af::gizmos::LinearRgba green{0, 1, 0, 1}, red{1, 0, 0, 1};
    int green_on_anchor = 0, red_on_target = 0, red_lines = 0, others = 0;
    for (const GizmoSegment& s : drag.segments()) {
      const auto on_sphere = [&](const Eigen::Vector3f& centre, float radius) {
        return std::abs((s.start - centre).norm() - radius) < 1e-4f && std::abs((s.end - centre).norm() - radius) < 1e-4f;
      };
      if (s.start_color == green && on_sphere(drag.state().anchor, 0.02f)) ++green_on_anchor;
      else if (s.start_color == red && on_sphere(target, 0.015f)) ++red_on_target;
      else if (s.start_color == red && (s.start - drag.state().anchor).norm() < 1e-4f && s.end == target) ++red_lines;
      else ++others;
    }
    // A sphere of resolution 32 is three great circles of 32 segments.
    EXPECT_EQ(green_on_anchor, 96);
    EXPECT_EQ(red_on_target, 96);
    EXPECT_EQ(red_lines, lines ? 1 : 0);
    EXPECT_EQ(others, 0);
  }
}

TEST(PhysDrag, TheSimulationPullsTheGrabbedTorsoUpToTheTarget) {
  DragApp drag;
  drag.grab();
  drag.point_at(20);
  drag.app.update();
  const Eigen::Vector3f start_world_1 = drag.torso(1);
  // Two simulated seconds at 0.005 s per step, the target written every frame.
  for (int frame = 0; frame < 40; ++frame) {
    for (int step = 0; step < 10; ++step) ASSERT_TRUE(drag.sim().step().has_value());
    drag.app.update();
  }
  // The grabbed point hangs below the target by about g / k = 9.81 / 1000 of the drag's
  // spring; world 1's humanoid, never grabbed, has fallen.
  const auto& frame = drag.link_frame(0);
  const Eigen::Vector3f anchor = frame.rotation.transpose() * drag.drag(0)->local_anchor + frame.translation;
  expect_near(anchor, on_front_plane(20), 0.05f);
  EXPECT_GT(drag.torso(0).z(), 1.6f);
  EXPECT_LT(drag.torso(1).z(), start_world_1.z() - 0.5f);
}

}  // namespace
}  // namespace tarvenapp::physdrag
