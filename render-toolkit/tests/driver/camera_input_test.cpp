/*
 * Tests the gate that decides whether a camera receives drag, wheel and keyboard input, and which
 * camera that is. Each test builds a world from an optional editor resource, an optional GUI
 * context with its input wishes, viewports bound to cameras, and a cursor. It then takes a gate
 * from that world and asks for its permissions. The last test leaves the gate aside and checks
 * where the input system set runs among the GUI passes and the camera controller.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "support/driver_app.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace render_toolkit::driver::camera_input {
namespace {

namespace af = app_framework;
using velkora_editor::viewport::ViewportCameraBinding;

/// A drawn viewport showing `camera`, hovered and owning input as asked.
af::ecs::Entity spawn_viewport(af::ecs::World& world, std::optional<af::ecs::Entity> camera, bool hovered, bool owner) {
  // Without a camera the binding keeps its default value.
  ViewportCameraBinding binding;
  if (camera) binding.value = ViewportCameraBinding::Direct{*camera};
  const af::ecs::Entity viewport =
      world.spawn(velkora_editor::viewport::ViewportState{}, velkora_editor::view::ViewActive{}, binding);
  // Hover and input ownership are marker components: being present is the whole information, so a
  // false flag must insert nothing.
  if (hovered) world.insert(viewport, velkora_editor::view::ViewHovered{});
  if (owner) world.insert(viewport, velkora_editor::view::ViewInputOwner{});
  return viewport;
}

struct GateApp : render_toolkit_test::DriverApp {
  GateApp() : DriverApp(false) {}
  // For the gate, the editor is there when this resource exists. Nothing else of the editor is
  // started.
  void with_editor() { app.world().insert_resource(velkora_editor::editor::Editor{}); }
  af::gui::GuiWantsInput& gui() {
    // The context is spawned only while the wishes resource is missing, so repeated calls do not
    // add a second primary context. A test that never calls this runs without any GUI, which the
    // gate treats as a case of its own.
    if (!app.world().contains_resource<af::gui::GuiWantsInput>()) app.world().spawn(af::gui::PrimaryGuiContext{});
    return app.world().init_resource<af::gui::GuiWantsInput>();
  }
};

TEST(CameraInputGate, TwoViewportsNeedTheHoveredOneToOwnInputForADragButNotForAWheelStep) {
  struct Case {
    const char* name;
    bool second_shows_same_camera;
    bool hovered_is_owner;
    bool drag, wheel;
  };
  // The first viewport is hovered and shows a, and the flags choose who owns input and what the
  // second one shows. A drag is refused in one case only: the owner is the other viewport and it
  // shows b. If the owner also shows a, the drag reaches the same camera either way and is
  // allowed.
  const std::vector<Case> cases{
      {"hovered owns input, one camera", true, true, true, true},
      {"owner elsewhere, both show one camera", true, false, true, true},
      {"owner elsewhere, another camera", false, false, false, true},
      {"hovered owns input, the other shows another camera", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GateApp app;
    app.with_editor();
    app.gui();
    const af::ecs::Entity a = app.spawn_camera();
    const af::ecs::Entity b = app.spawn_camera();
    spawn_viewport(app.app.world(), a, true, c.hovered_is_owner);
    spawn_viewport(app.app.world(), c.second_shows_same_camera ? a : b, false, !c.hovered_is_owner);
    const CameraInputGateParam gate = app.gate();
    EXPECT_EQ(gate.allows_pointer(false), c.drag);
    EXPECT_EQ(gate.allows_pointer(true), c.wheel);
    // The hovered viewport's camera is the answer in all four cases, even where the viewport
    // showing b owns the input.
    EXPECT_EQ(gate.resolve_input_camera(true), std::optional(a));
  }
}

TEST(CameraInputGate, TheGuiWishesDecideWhatTheCameraGets) {
  struct Case {
    const char* name;
    bool editor;
    af::gui::GuiWantsInput wants;
    bool drag, wheel, keyboard;
  };
  // Without the editor, a pointer over a GUI window refuses both drag and wheel. With it the two
  // part ways: a wish for the pointer refuses just the wheel, and a held item refuses just the
  // drag. A wish for the keyboard leaves the pointer alone in both settings.
  const std::vector<Case> cases{
      {"no editor, the GUI wants nothing", false, {}, true, true, true},
      {"no editor, pointer over a GUI window", false, {true, false, false, true}, false, false, true},
      {"no editor, the GUI wants the keyboard", false, {false, true, false, false}, true, true, false},
      {"editor, the GUI wants the pointer", true, {true, false, false, false}, true, false, true},
      {"editor, a GUI item is held", true, {false, false, true, false}, false, true, true},
      {"editor, the GUI wants the keyboard", true, {false, true, false, false}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GateApp app;
    if (c.editor) app.with_editor();
    app.gui() = c.wants;
    const af::ecs::Entity camera = app.spawn_camera();
    // The only viewport is hovered and owns input, so no viewport rule refuses anything and the
    // wishes alone decide.
    spawn_viewport(app.app.world(), camera, true, true);
    const CameraInputGateParam gate = app.gate();
    EXPECT_EQ(gate.allows_pointer(false), c.drag);
    EXPECT_EQ(gate.allows_pointer(true), c.wheel);
    EXPECT_EQ(gate.allows_keyboard(), c.keyboard);
  }
}

TEST(CameraInputGate, WithTheEditorAndNoInputOwnerTheKeyboardIsRefused) {
  GateApp app;
  app.with_editor();
  app.gui();
  // The viewport is hovered but does not own input. Hovering is enough for a wheel step, not for
  // keys.
  spawn_viewport(app.app.world(), app.spawn_camera(), true, false);
  EXPECT_FALSE(app.gate().allows_keyboard());
}

TEST(CameraInputGate, WithoutTheEditorOnlyASingleCameraIsTheInputCamera) {
  GateApp app;
  // The query is made while the world has no camera and is reused below. It looks at the world
  // when the gate runs it, so it sees the cameras spawned later.
  const auto cameras = af::ecs::query<af::ecs::Entity, af::ecs::With<af::camera::PanOrbitCamera>>(app.app.world());
  EXPECT_EQ(app.gate().get_input_camera(false, cameras), std::nullopt);
  const af::ecs::Entity first = app.spawn_camera();
  EXPECT_EQ(app.gate().get_input_camera(false, cameras), std::optional(std::tuple(first)));
  app.spawn_camera();
  // With two cameras and no viewport to choose between them, the answer is none rather than the
  // first.
  EXPECT_EQ(app.gate().get_input_camera(true, cameras), std::nullopt);
}

TEST(CameraInputGate, ADespawnedCameraOrOneWithoutWindowCameraGetsNothing) {
  GateApp app;
  app.with_editor();
  app.gui();
  const af::ecs::Entity gone = app.spawn_camera();
  const af::ecs::Entity viewport = spawn_viewport(app.app.world(), gone, true, true);
  // The viewport's binding still names the despawned entity, so the gate has to notice that it is
  // gone.
  app.app.world().despawn(gone);
  EXPECT_EQ(app.gate().resolve_input_camera(true), std::nullopt);
  EXPECT_FALSE(app.gate().allows_pointer(true));

  const af::ecs::Entity plain = app.spawn_camera();
  app.app.world().remove<spawn::camera::WindowCamera>(plain);
  // Inserting replaces the binding on the same viewport, which stays hovered and keeps its input
  // ownership.
  app.app.world().insert(viewport, ViewportCameraBinding{ViewportCameraBinding::Direct{plain}});
  EXPECT_EQ(app.gate().resolve_input_camera(false), std::nullopt);
  EXPECT_FALSE(app.gate().allows_keyboard());

  // An unresolved binding names no camera either.
  app.app.world().insert(viewport, ViewportCameraBinding{ViewportCameraBinding::Free{}});
  EXPECT_EQ(app.gate().resolve_input_camera(true), std::nullopt);
}

TEST(CameraInputGate, WithoutACursorInTheWindowThereIsNoPointerInput) {
  // The window is 800 logical pixels wide, so x = 800 is the first position past its right edge
  // and -1 the first before its left edge.
  for (const std::optional<Eigen::Vector2f>& cursor :
       {std::optional<Eigen::Vector2f>(), std::optional(Eigen::Vector2f(800, 10)), std::optional(Eigen::Vector2f(-1, 10))}) {
    GateApp app;
    app.cursor(cursor);
    app.spawn_camera();
    EXPECT_FALSE(app.gate().allows_pointer(true));
    EXPECT_FALSE(app.gate().allows_pointer(false));
  }
}

TEST(CameraInputGate, WithoutAGuiContextBothPermissionsHoldExactlyWithoutTheEditor) {
  GateApp plain;
  EXPECT_TRUE(plain.gate().allows_pointer(false));
  EXPECT_TRUE(plain.gate().allows_pointer(true));
  EXPECT_TRUE(plain.gate().allows_keyboard());
  GateApp editor;
  editor.with_editor();
  // The viewport is hovered and owns input, so the refusals below come from the missing GUI
  // context.
  spawn_viewport(editor.app.world(), editor.spawn_camera(), true, true);
  EXPECT_FALSE(editor.gate().allows_pointer(false));
  EXPECT_FALSE(editor.gate().allows_pointer(true));
  EXPECT_FALSE(editor.gate().allows_keyboard());
}

TEST(CameraInputGate, TheInputSetRunsAfterTheGuiPassesAndBeforeTheController) {
  render_toolkit_test::DriverApp app;
  std::vector<std::string> order;
  const auto record = [&order](std::string name) {
    return [&order, name](af::ecs::World&) { order.push_back(name); };
  };
  // The systems are added in the reverse of the expected order, so the result must come from the
  // sets and not from the order of adding.
  app.app.add_systems(af::app::PostUpdate, af::app::system("controller", record("controller"))
                                               .in_set(af::camera::PanOrbitCameraSystemSet));
  app.app.add_systems(af::app::PostUpdate,
                      af::app::system("input", record("input")).in_set(CameraInputSystemSet));
  app.app.add_systems(af::app::PostUpdate, af::app::system("gui", record("gui")).in_set(af::gui::GuiPassSet));
  app.app.update();
  EXPECT_EQ(order, (std::vector<std::string>{"gui", "input", "controller"}));
}

}  // namespace
}  // namespace render_toolkit::driver::camera_input
