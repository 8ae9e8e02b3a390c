// The viewer's viewport toolbar items drawn for one viewport: the camera selector's
// label, menu, hints and choices, the display mode menu, and the image scaling switches.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "app_framework/reflect/reflect.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/window/update_mode.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/toolbar_app.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace tarvenapp::ui::camera {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using render_toolkit::render_utils::CameraRenderModeStatus;
using render_toolkit::spawn::camera::SystemCamera;
using render_toolkit::spawn::camera::WindowCamera;
using velkora_editor::style::glyph_text;
using velkora_editor::viewport::ViewportCameraBinding;
using velkora_editor::viewport::ViewportImageScale;
using velkora_editor::workspace::ViewerCommand;
using Binding = ViewportCameraBinding;

// Drives ImGui frames with simulated mouse input, then checks the text the toolbar drew and the
// state its items wrote. The tests start from SelectorApp, open an item by its position, click a
// menu row by its label and read back the viewport's components, the render mode status or the
// queued viewer commands. Which items are present depends on the kind of camera bound, so the list
// of widths used to find an item must be changed along with the binding. has() is a plain
// substring search: it shows that a label was drawn, not where.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The toolbar with the free camera "Free" (a window camera) and one world showing the
/// window camera "front" and an image camera "sensor"; option scopes 0, 1, 2.
struct SelectorApp : tarvenapp_test::ToolbarApp {
  SelectorApp() {
    auto& world = app.world();
    // The free camera has no Name and is not in the scene's camera list; SystemCamera is what sets
    // it apart from front.
    free = world.spawn(window_camera(), SystemCamera{}, WindowCamera{});
    front = world.spawn(window_camera(), WindowCamera{}, af::transform::Name{"front"});
    af::render::Camera image;
    image.target = af::render::ImageTarget{};
    sensor = world.spawn(image, af::transform::Name{"sensor"});
    scene::SceneVisualization scene;
    // The order matters to the tests: front comes first and sensor second, which gives them the
    // option scopes 1 and 2 that menu_item() is called with.
    scene.cameras = {front, sensor};
    world.resource<render::RenderWorld>().scenes = {world.spawn(scene)};
    // One update draws the toolbar, so a test can read the text straight after construction.
    app.update();
  }
  af::render::Camera window_camera() const {
    af::render::Camera camera;
    camera.target = af::render::WindowTarget{window};
    return camera;
  }
  /// Opens the selector's menu (the first item).
  void open_selector(const std::vector<float>& widths) {
    click_item(0, widths);
    // A fatal assertion needs a function returning void, and it ends this helper, not the test
    // that called it.
    ASSERT_NE(menu(), nullptr);
  }
  const Binding& binding() { return *app.world().get<Binding>(viewport); }

  Entity free, front, sensor;
};

/// The vertical centres of the menu's highlighted rows: runs of vertices in the selection
/// colour (a row's background is one rectangle) that start at the menu's left edge.
std::vector<float> highlighted_rows(const ImGuiWindow& menu) {
  // GetColorU32 applies the current style and its alpha, so the match holds while the style is the
  // one the menu was drawn with.
  const ImU32 selected = ImGui::GetColorU32(ImGuiCol_Header);
  struct Run {
    float left, top, bottom;
  };
  std::vector<float> centres;
  std::optional<Run> run;
  const auto end_run = [&] {
    // A run in the same colour that starts 12 pixels or more inside the menu is not a row
    // background and is dropped.
    if (run && run->left < menu.Pos.x + 12) centres.push_back((run->top + run->bottom) / 2);
    run.reset();
  };
  for (const ImDrawVert& v : menu.DrawList->VtxBuffer) {
    if (v.col != selected) {
      end_run();
      continue;
    }
    // The first vertex of a run serves as both its top and its bottom, and later ones widen it.
    // Vertices at y = 20 and y = 36 give a centre of 28.
    const Run seen = run.value_or(Run{v.pos.x, v.pos.y, v.pos.y});
    run = Run{std::min(seen.left, v.pos.x), std::min(seen.top, v.pos.y), std::max(seen.bottom, v.pos.y)};
  }
  // Closes a run that reaches the last vertex; without this call a highlight drawn last would be
  // lost.
  end_run();
  return centres;
}

TEST(CameraSelectorToolbarItem, UnboundItShowsSelectCameraAndHighlightsNoCameraThenTheBoundCamerasRow) {
  SelectorApp app;
  EXPECT_TRUE(has(*app.text, glyph_text("📷  Select Camera"))) << *app.text;
  app.open_selector({132});
  for (const char* line : {"No Camera", "Window Outputs", "Free", "front", "Image Outputs", "sensor"})
    EXPECT_TRUE(has(*app.text, line)) << line << "\n" << *app.text;
  // "No Camera" is the menu's first row: from its top, one line high.
  const float first_row_bottom = app.menu()->DC.CursorStartPos.y + ImGui::GetTextLineHeight();
  std::vector<float> rows = highlighted_rows(*app.menu());
  ASSERT_EQ(rows.size(), 1u);
  // A centre above the bottom of the first line can belong to no row but "No Camera".
  EXPECT_LT(rows[0], first_row_bottom);

  app.click(app.menu_item("front", 1));
  EXPECT_EQ(app.binding(), Binding{Binding::Direct{app.front}});
  app.move_away();
  EXPECT_EQ(app.menu(), nullptr) << "a choice closes the menu";
  EXPECT_TRUE(has(*app.text, glyph_text("📷  front"))) << *app.text;
  // Bound to a window camera, the window scaling item joins the selector.
  app.open_selector({132, 132});
  rows = highlighted_rows(*app.menu());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(rows[0], first_row_bottom) << "the row of front";

  app.click(app.menu_item("No Camera"));
  EXPECT_EQ(app.binding(), Binding{});
}

TEST(CameraSelectorToolbarItem, ACameraOwnedByAnotherViewportCanNeitherBeChosenNorOpenedAgain) {
  SelectorApp app;
  const Entity other = app.app.world().spawn_empty();
  // The claim is staged by writing an owner straight into WindowCamera. A bare entity is enough,
  // as long as it differs from the toolbar's own viewport.
  app.app.world().insert(app.front, WindowCamera{other, std::nullopt});
  app.open_selector({132});

  // Pointing at the row is enough to bring up its hint, so the result is not clicked yet.
  app.menu_item("front", 1);
  EXPECT_TRUE(has(*app.text, "Already bound to another Viewport")) << *app.text;
  app.click(app.menu_item("↗", 1));
  // The row and its arrow have different hints, and neither text contains the other, so has()
  // cannot mistake one for the other.
  EXPECT_TRUE(has(*app.text, "Already bound to a Viewport")) << *app.text;
  app.click(app.menu_item("front", 1));
  EXPECT_EQ(app.binding(), Binding{}) << "the disabled row chooses nothing";
  EXPECT_TRUE(app.app.world().resource<velkora_editor::editor::ViewerCommands>().commands.empty());
}

TEST(CameraSelectorToolbarItem, TheArrowOpensTheCameraInANewViewportBesideThisOneAndAsksForARedraw) {
  SelectorApp app;
  auto& redraws = app.app.world().resource<af::ecs::Messages<af::window::RequestRedraw>>();
  // This reader's own position in the message stream; each read returns what was written since the
  // one before.
  std::size_t cursor = 0;
  app.open_selector({132});
  app.menu_item("↗", 2);
  EXPECT_TRUE(has(*app.text, "Show in New Viewport")) << *app.text;
  app.press(af::input::ButtonState::Pressed);
  // Moves the cursor past everything written up to the press, so the count below covers the
  // release alone.
  redraws.read(cursor);
  app.press(af::input::ButtonState::Released);
  // ImGui reports the click on the release: that frame asks for a redraw for its input,
  // and one more for the new viewport.
  EXPECT_EQ(redraws.read(cursor).size(), 2u);

  const auto& commands = app.app.world().resource<velkora_editor::editor::ViewerCommands>().commands;
  ASSERT_EQ(commands.size(), 1u);
  const auto& show = std::get<ViewerCommand::ShowAt>(commands[0].value);
  const auto* beside = std::get_if<velkora_editor::workspace::DockTarget::SiblingOf>(&show.target.value);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->view, tarvenapp_test::kToolbarView);
  std::optional<Binding> requested;
  // The new view's components are stored as dynamic values keyed by type, so the binding is found
  // by its type_index and rebuilt through reflection. If there is none, requested stays empty and
  // the comparison below fails.
  for (const auto& [key, value] : show.layout.leaf()->components.entries())
    if (key.type_id == std::type_index(typeid(Binding))) requested = af::reflect::from_dynamic<Binding>(value);
  EXPECT_EQ(requested, Binding{Binding::Direct{app.sensor}});
  EXPECT_EQ(app.binding(), Binding{}) << "this viewport keeps its binding";
}

TEST(DisplayModeToolbarItem, ChoosingTheActiveModeQueuesNothingAndAnotherSwitchesTheFreeCamera) {
  SelectorApp app;
  app.app.world().insert_resource(CameraRenderModeStatus{true, 0});
  app.bind(app.free);
  EXPECT_TRUE(has(*app.text, "Display Mode: Default")) << *app.text;
  // Compares change ticks because choosing "Default" again would write the same {true, 0}: the
  // value could not reveal a needless write, but the tick does.
  const auto changed = [&] { return app.app.world().resource_ticks<CameraRenderModeStatus>()->changed; };
  const auto before = changed();
  // The selector, then the display mode (the free camera is a window camera too).
  const std::vector<float> widths{132, 280, 132};
  app.click_item(1, widths);
  app.click(app.menu_item("Default"));
  EXPECT_EQ(changed(), before) << "no switch for the active mode";

  // A pair outside the table is shown as "Display Mode"; choosing "Default" switches.
  app.app.world().insert_resource(CameraRenderModeStatus{false, 0});
  app.move_away();
  EXPECT_TRUE(has(*app.text, "Display Mode: Display Mode")) << *app.text;
  app.click_item(1, widths);
  app.click(app.menu_item("Default"));
  EXPECT_EQ(app.app.world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{true, 0}));
}

TEST(DisplayModeToolbarItem, WithoutAStatusTheButtonIsDisabledWithItsHint) {
  SelectorApp app;
  app.bind(app.free);
  EXPECT_TRUE(has(*app.text, "Display Mode: Default")) << *app.text;
  // No CameraRenderModeStatus has been inserted in this test. The label still reads "Default", but
  // the click must not open a menu.
  app.click_item(1, {132, 280, 132});
  EXPECT_EQ(app.menu(), nullptr);
  app.move_to(app.item_point(1, {132, 280, 132}));
  EXPECT_TRUE(has(*app.text, "Display Mode is available for the Free camera")) << *app.text;
}

TEST(ImageScaleToolbarItem, UntickingFitToSizeGreysOutKeepAspectRatioWithoutChangingIt) {
  SelectorApp app;
  app.bind(app.sensor);
  // Returns a fresh copy on each call, so every check sees the component as it is at that moment.
  const auto scale = [&] { return *app.app.world().get<ViewportImageScale>(app.viewport); };
  app.click_item(1, {132, 132});
  app.click(app.menu_item("Fit to Size"));
  EXPECT_EQ(scale(), (ViewportImageScale{false, true}));
  // The menu is still open: ticking a switch does not close it, unlike choosing a camera, so the
  // item is not clicked again.
  app.click(app.menu_item("Keep Aspect Ratio"));
  EXPECT_EQ(scale(), (ViewportImageScale{false, true})) << "greyed out";
  app.move_away();
  EXPECT_TRUE(has(*app.text, "[ ] Fit to Size")) << *app.text;
  // The tick is still drawn while the row is greyed out, so the stored choice stays visible.
  EXPECT_TRUE(has(*app.text, "[x] Keep Aspect Ratio")) << *app.text;

  // From {false, true}, the first click gives {true, true} and makes the second row editable; the
  // second click then gives {true, false}.
  app.click(app.menu_item("Fit to Size"));
  app.click(app.menu_item("Keep Aspect Ratio"));
  EXPECT_EQ(scale(), (ViewportImageScale{true, false})) << "editable again";
}

TEST(WindowScaleToolbarItem, LockAspectRatioIsWrittenIntoTheFrameKeepingItsRectangle) {
  SelectorApp app;
  app.bind(app.front);
  app.click_item(1, {132, 132});
  app.click(app.menu_item("Lock Aspect Ratio"));
  const auto& frame = *app.app.world().get<velkora_editor::viewport::ViewportFrame>(app.viewport);
  EXPECT_TRUE(frame.lock_aspect_ratio);
  // Guards against the item writing a new frame that carries just the flag, which would lose the
  // rectangle and the window.
  EXPECT_EQ(frame.rect, (af::tiles::Rect{{0, 0}, {400, 300}}));
  EXPECT_EQ(frame.window, app.window);
}

}  // namespace
}  // namespace tarvenapp::ui::camera
