// The camera commands on a spawned scene of two worlds with window cameras 0 and 2 and
// image camera 1 each: which camera becomes main, which are drawn, what the UI nodes,
// the head light and an input-owning editor viewport then show, and the refusals.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/camera.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "support/camera_scene.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/command/change_camera_state.hpp"
#include "tarvenapp/command/switch_main_camera.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using tarvenapp::command::ChangeCameraStateCmd;
using tarvenapp::command::ChangeSystemCameraStateCmd;
using tarvenapp::command::SwitchMainCameraCmd;
using tarvenapp::render::MainCameraIndex;
using tarvenapp::render::RenderWorld;
using tarvenapp::visual::camera::CameraEnabled;
using velkora_editor::viewport::ViewportCameraBinding;

// Applies commands to a spawned scene and reads the result back from the world.
// `RenderWorld::main_camera` records which camera is main, with no value standing for the system
// camera; the active flags, UI target and head light parent have to agree with it, which
// `expect_main` checks in one go. A command that fails leaves a string in `app.errors`, prefixed
// with the command's type name. Refusing an image camera is a logged warning instead and adds no
// error. With an editor viewport owning the input, the viewport's binding changes and the record
// stays as it is.
constexpr const char* kSwitchError = "tarvenapp::command::SwitchMainCameraCmd: ";
constexpr const char* kRefusal =
    "tarvenapp::command|warning|The main camera must be a managed Window camera. Switch failed.";

// Dereferences without a check, so the entity must carry a Camera.
bool active(af::ecs::World& world, Entity camera) { return world.get<af::render::Camera>(camera)->is_active; }

// Relies on one head light being in the world, as `single()` asks for a single match, and on that
// light having a parent.
Entity head_light_parent(af::ecs::World& world) {
  const auto [light] =
      af::ecs::query<Entity, af::ecs::With<render_toolkit::spawn::light::CameraHeadLight>>(world).single();
  return world.get<af::transform::ChildOf>(light)->parent;
}

/// The cameras that can be main: the system camera and the window cameras of both worlds.
std::vector<Entity> window_cameras(CameraSceneApp& app) {
  return {app.system_camera(), app.camera(0, 0), app.camera(0, 2), app.camera(1, 0), app.camera(1, 2)};
}

/// The main camera is `shown`: recorded as `main`, the only window camera drawn, the
/// UI node's target and the head light's parent.
void expect_main(CameraSceneApp& app, std::optional<MainCameraIndex> main, Entity shown) {
  EXPECT_EQ(app.world().resource<RenderWorld>().main_camera, main);
  // One comparison covers both directions: the camera equal to `shown` must be active and the
  // other four inactive. Image cameras are not in the list because they stay active beside the
  // main one.
  for (const Entity camera : window_cameras(app)) EXPECT_EQ(active(app.world(), camera), camera == shown);
  EXPECT_EQ(app.world().get<af::ui::UiTargetCamera>(app.ui_node)->camera, shown);
  EXPECT_EQ(head_light_parent(app.world()), shown);
}

// Gives a table row an optional index, where `{}` stands for the system camera: `at(1, 2)` is
// camera 2 of world 1.
std::optional<MainCameraIndex> at(std::size_t w, std::size_t i) { return MainCameraIndex{w, i}; }

// One row of the switch table. `error` and `refused` are separate outcomes: an error is expected
// in `app.errors`, a refusal only in the log with the error list still empty.
struct MainCameraSwitchCase {
  const char* name;
  /// The main camera switched to first (none: the system camera after the spawn).
  std::optional<MainCameraIndex> start;
  SwitchMainCameraCmd command;
  /// The main camera afterwards (none: the system camera).
  std::optional<MainCameraIndex> main;
  /// What the command logs: an error after kSwitchError, or the refusal warning.
  std::string error = "";
  bool refused = false;
};

// Next and Previous walk a ring inside one world: system camera, camera 0, camera 2, system camera
// again, passing over image camera 1. The system camera belongs to no world, so from there world 0
// is used. Next from (1, 0) therefore gives (1, 2), and Previous from the system camera gives (0,
// 2).
TEST(SwitchMainCamera, PicksTheTargetAndMovesTheActiveFlagUiNodesAndHeadLightToIt) {
  // With worlds 0 to 1 and cameras 0 to 2, the indices {2, 0} and {0, 3} of the last two rows are
  // the first ones past the end.
  const std::vector<MainCameraSwitchCase> cases{
      {"the system camera to a window camera", {}, {MainCameraIndex{0, 2}}, at(0, 2)},
      {"a window camera to one of the other world", at(0, 0), {MainCameraIndex{1, 2}}, at(1, 2)},
      {"back to the system camera", at(1, 0), {SwitchMainCameraCmd::System{}}, {}},
      {"an image camera is refused", at(0, 0), {MainCameraIndex{0, 1}}, at(0, 0), "", true},
      {"next from the system camera: world 0's first", {}, {SwitchMainCameraCmd::Next{}}, at(0, 0)},
      {"next skips the image camera", at(0, 0), {SwitchMainCameraCmd::Next{}}, at(0, 2)},
      {"next from a world's last window camera: the system camera", at(0, 2), {SwitchMainCameraCmd::Next{}}, {}},
      {"next stays in the current camera's world", at(1, 0), {SwitchMainCameraCmd::Next{}}, at(1, 2)},
      {"previous from the system camera: world 0's last", {}, {SwitchMainCameraCmd::Previous{}}, at(0, 2)},
      {"previous skips the image camera", at(1, 2), {SwitchMainCameraCmd::Previous{}}, at(1, 0)},
      {"previous from a world's first: the system camera", at(0, 0), {SwitchMainCameraCmd::Previous{}}, {}},
      {"a world out of range", at(0, 2), {MainCameraIndex{2, 0}}, at(0, 2), "invalid scene entity"},
      {"a camera out of range", {}, {MainCameraIndex{0, 3}}, {}, "invalid scene entity"},
  };
  for (const MainCameraSwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CameraSceneApp app;
    // The start is reached through the command itself, so the record, flags, UI node and head
    // light agree before the command under test runs.
    if (c.start) app.apply(SwitchMainCameraCmd{*c.start});
    // The streamed message is evaluated only when the check fails, so `front()` is not called on
    // an empty list.
    ASSERT_TRUE(app.errors->empty()) << app.errors->front();
    // Opened after the start switch, so the log holds nothing from it.
    tarven_log_testing::LogCapture log;
    app.apply(c.command);
    const Entity shown = c.main ? app.camera(c.main->scene, c.main->camera) : app.system_camera();
    // In the refused and failing rows `main` equals `start`, so this also proves that such a
    // command moved nothing.
    expect_main(app, c.main, shown);
    if (c.error.empty())
      EXPECT_TRUE(app.errors->empty()) << app.errors->front();
    else
      EXPECT_EQ(*app.errors, std::vector<std::string>{kSwitchError + c.error});
    // Compares in both directions: the warning must be there in the refused row and absent in the
    // others.
    EXPECT_EQ(log.text().find(kRefusal) != std::string::npos, c.refused) << log.text();
    EXPECT_TRUE(active(app.world(), app.camera(0, 1))) << "image cameras stay as they are";
  }
}

// The render mode is written on the way out of the system camera only, so a mode set while a
// window camera is main survives the return.
TEST(SwitchMainCamera, LeavingTheSystemCameraSetsItsRenderModeAndComingBackDoesNot) {
  using render_toolkit::render_utils::CameraRenderModeStatus;
  CameraSceneApp app;
  app.apply(SwitchMainCameraCmd{MainCameraIndex{0, 0}});
  EXPECT_EQ(app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{true, 0}));
  // Differs from {true, 0} in both fields, so a write by either of the next two commands would
  // show.
  app.world().resource<CameraRenderModeStatus>() = {false, 2};
  app.apply(SwitchMainCameraCmd{SwitchMainCameraCmd::System{}});
  // The first command is a real switch back from (0, 0); this one asks for the camera that is
  // already main. Neither may touch the status.
  app.apply(SwitchMainCameraCmd{SwitchMainCameraCmd::System{}});
  EXPECT_EQ(app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{false, 2}));
}

TEST(SwitchMainCamera, ToTheCurrentMainCameraOnlyRetargetsTheUiNodesAndTheHeadLight) {
  CameraSceneApp app;
  app.apply(SwitchMainCameraCmd{MainCameraIndex{0, 2}});
  const Entity main = app.camera(0, 2);
  // Flags the switch would set if it took the camera for a new one.
  app.world().get_mut<af::render::Camera>(main)->get_mut().is_active = false;
  app.world().get_mut<af::render::Camera>(app.system_camera())->get_mut().is_active = true;
  // The UI node and, below, the head light are moved away by hand, so that the second command has
  // something to put right.
  app.world().insert(app.ui_node, af::ui::UiTargetCamera{app.system_camera()});
  const auto [light] = af::ecs::query<Entity, af::ecs::With<render_toolkit::spawn::light::CameraHeadLight>>(app.world()).single();
  app.world().insert(light, af::transform::ChildOf{app.system_camera()});

  // The record still says (0, 2), and the command goes by the record, not by the flags. It finds
  // no change of camera and leaves the wrong flags alone, but sets the UI target and the light's
  // parent again.
  app.apply(SwitchMainCameraCmd{MainCameraIndex{0, 2}});
  EXPECT_FALSE(active(app.world(), main));
  EXPECT_TRUE(active(app.world(), app.system_camera()));
  EXPECT_EQ(app.world().get<af::ui::UiTargetCamera>(app.ui_node)->camera, main);
  EXPECT_EQ(head_light_parent(app.world()), main);
}

TEST(SwitchMainCamera, WithAnEditorViewportOwningTheInputTheTargetBecomesItsDirectBinding) {
  CameraSceneApp app;
  // Bound to (1, 0) while no main camera is recorded, which tells the two starting points apart:
  // Next from the record would give (0, 0), from the binding it gives (1, 2).
  ViewportCameraBinding bound{ViewportCameraBinding::Direct{app.camera(1, 0)}};
  const Entity viewport = app.world().spawn(velkora_editor::viewport::ViewportState{}, velkora_editor::view::ViewActive{},
                                            velkora_editor::view::ViewInputOwner{}, bound);
  // Next starts from the viewport's camera, not from the recorded main camera.
  app.apply(SwitchMainCameraCmd{SwitchMainCameraCmd::Next{}});
  EXPECT_EQ(*app.world().get<ViewportCameraBinding>(viewport),
            ViewportCameraBinding{ViewportCameraBinding::Direct{app.camera(1, 2)}});
  // An explicit index goes to the binding as well, here to a camera of another world than the
  // bound one.
  app.apply(SwitchMainCameraCmd{MainCameraIndex{0, 0}});
  EXPECT_EQ(*app.world().get<ViewportCameraBinding>(viewport),
            ViewportCameraBinding{ViewportCameraBinding::Direct{app.camera(0, 0)}});
  // The viewport's sync draws the bound camera; the command records and activates nothing.
  EXPECT_EQ(app.world().resource<RenderWorld>().main_camera, std::nullopt);
  EXPECT_TRUE(active(app.world(), app.system_camera()));
  EXPECT_FALSE(active(app.world(), app.camera(0, 0)));
  EXPECT_TRUE(app.errors->empty()) << app.errors->front();
}

TEST(SwitchMainCamera, WithoutOneSystemCameraOrRenderWorldNothingChanges) {
  CameraSceneApp app;
  // With no system camera left, even a switch to a valid window camera fails, and it fails before
  // the record or a flag is written.
  app.world().despawn(app.system_camera());
  app.apply(SwitchMainCameraCmd{MainCameraIndex{0, 0}});
  EXPECT_EQ(*app.errors, std::vector<std::string>{std::string(kSwitchError) + "missing system camera"});
  EXPECT_EQ(app.world().resource<RenderWorld>().main_camera, std::nullopt);
  EXPECT_FALSE(active(app.world(), app.camera(0, 0)));

  // Errors add up over commands and the next check compares the whole list, so it has to be
  // emptied first.
  app.errors->clear();
  app.world().remove_resource<RenderWorld>();
  // The system camera is still gone at this point, yet the error names the resource: RenderWorld
  // is looked up first.
  app.apply(SwitchMainCameraCmd{SwitchMainCameraCmd::Next{}});
  EXPECT_EQ(*app.errors, std::vector<std::string>{std::string(kSwitchError) + "Resource does not exist"});
}

// One row of the enable table. `active_before` is forced onto the camera, so a row can start from
// a flag that a switch would not leave, such as an inactive main camera.
struct CameraStateCase {
  const char* name;
  /// Made main first, when set.
  std::optional<MainCameraIndex> main;
  MainCameraIndex index;
  bool enabled;
  bool active_before, active_after;
};

// An image camera is active when it is enabled; a window camera has to be enabled and main. So
// enabling (0, 2) while the system camera is main stores the wish and leaves the flag false, and
// the same command with (0, 2) as main sets it.
TEST(ChangeCameraState, RecordsTheWishAndDrawsAWindowCameraOnlyWhileItIsMain) {
  const std::vector<CameraStateCase> cases{
      {"enabling a window camera that is not main leaves it inactive", {}, {0, 2}, true, false, false},
      {"disabling the main camera deactivates it", MainCameraIndex{0, 2}, {0, 2}, false, true, false},
      {"enabling the main camera activates it", MainCameraIndex{0, 2}, {0, 2}, true, false, true},
      {"disabling an image camera deactivates it", {}, {0, 1}, false, true, false},
      {"enabling an image camera activates it", {}, {1, 1}, true, false, true},
  };
  for (const CameraStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    CameraSceneApp app;
    if (c.main) app.apply(SwitchMainCameraCmd{*c.main});
    const Entity camera = app.camera(c.index.scene, c.index.camera);
    // Stores the opposite of the wish, so the check of the value below proves that the command
    // wrote it.
    app.world().insert(camera, CameraEnabled{!c.enabled});
    // Has to come after the switch above, which itself makes the new main camera active.
    app.world().get_mut<af::render::Camera>(camera)->get_mut().is_active = c.active_before;
    app.apply(ChangeCameraStateCmd{c.index, c.enabled});
    EXPECT_TRUE(app.errors->empty()) << app.errors->front();
    EXPECT_EQ(app.world().get<CameraEnabled>(camera)->value, c.enabled);
    EXPECT_EQ(active(app.world(), camera), c.active_after);
  }
}

TEST(ChangeCameraState, RefusesAnIndexOutOfRangeAndAMissingRenderWorld) {
  constexpr const char* kError = "tarvenapp::command::ChangeCameraStateCmd: ";
  CameraSceneApp app;
  // Each index is one past an end, the first in worlds and the second in cameras, and each command
  // adds its own error.
  for (const MainCameraIndex index : {MainCameraIndex{2, 0}, MainCameraIndex{0, 3}})
    app.apply(ChangeCameraStateCmd{index, false});
  EXPECT_EQ(*app.errors, (std::vector<std::string>{std::string(kError) + "invalid scene entity",
                                                   std::string(kError) + "invalid scene entity"}));
  app.errors->clear();
  // The entity and its place in the scene remain, only the component goes. The index now resolves
  // and the command fails one step later, with another message.
  app.world().remove<af::render::Camera>(app.camera(0, 1));
  app.apply(ChangeCameraStateCmd{{0, 1}, false});
  EXPECT_EQ(*app.errors, std::vector<std::string>{std::string(kError) + "invalid camera entity"});
  // Still true although false was asked for: the camera is checked before the wish is recorded.
  EXPECT_TRUE(app.world().get<CameraEnabled>(app.camera(0, 1))->value);
  app.errors->clear();
  app.world().remove_resource<RenderWorld>();
  // The index is a valid one, so the missing resource is what makes the command fail.
  app.apply(ChangeCameraStateCmd{{0, 0}, false});
  EXPECT_EQ(*app.errors, std::vector<std::string>{std::string(kError) + "Resource does not exist"});
}

// The system camera needs no index and no main camera check here: one command sets both its wish
// and its active flag.
TEST(ChangeSystemCameraState, SwitchesTheOneSystemCameraAndIgnoresTwo) {
  CameraSceneApp app;
  const Entity system = app.system_camera();
  app.apply(ChangeSystemCameraStateCmd{false});
  EXPECT_FALSE(app.world().get<CameraEnabled>(system)->value);
  EXPECT_FALSE(active(app.world(), system));

  // A second system camera makes the target ambiguous. The command then does nothing and reports
  // no error, unlike the main camera switch, which reports a missing system camera.
  app.world().spawn(render_toolkit::spawn::camera::SystemCamera{}, CameraEnabled{false}, af::render::Camera{});
  // Asks for true while the first half left both values false, so a write to the first camera
  // would show.
  app.apply(ChangeSystemCameraStateCmd{true});
  EXPECT_FALSE(app.world().get<CameraEnabled>(system)->value) << "two system cameras: nothing";
  EXPECT_FALSE(active(app.world(), system));
  EXPECT_TRUE(app.errors->empty()) << app.errors->front();
}

}  // namespace
}  // namespace tarvenapp_test
