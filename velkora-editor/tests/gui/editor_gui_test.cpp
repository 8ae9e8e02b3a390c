/*
 * Runs the whole editor frame by frame and checks what each app.update() leaves in the world and
 * in ImGui's windows. Commands wait in the ViewerCommands resource until the editor applies them
 * to the workspace, so several tests turn on which update takes a command out. The others cover
 * restoring the default layout, plug-in set-up, window geometry, title bar gestures and the play
 * state. A test builds its own app, but the toolbar item's pending layout is static and must be
 * used up within its test.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/window/update_mode.hpp"
#include "support/editor_app.hpp"
#include "support/workspace_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport.hpp"

namespace velkora_editor_test {
namespace {

namespace af = app_framework;
namespace ecs = af::ecs;
using velkora_editor::editor::ViewerCommands;

/// One viewport and two test views: the editor window's default layout.
ws::ViewerLayout default_layout() {
  // Three leaves in all, which is the count of live views the tests expect after start-up and
  // after a restore.
  return ws::ViewerLayout(ws::Horizontal{{declare_viewport(), ws::ViewerLayout(ws::Tabs{{declare<TestLog>(), declare<Recording>()}})}});
}

// Counts entities, not tiles, so a view that outlived its tile still shows up.
std::size_t live_views(ecs::World& world) {
  return ecs::query<ecs::Entity, ecs::With<velkora_editor::view::ViewVisibility>>(world).entities().size();
}

/// The rectangle of the primary context's ImGui window `name`, or none when it was not
/// drawn in the last frame; "display" gives the whole display.
std::optional<af::tiles::Rect> window_rect(EditorTestApp& app, const char* name) {
  const ecs::Entity context = std::get<0>(
      ecs::query<ecs::Entity, ecs::With<af::gui::PrimaryGuiContext>>(app.app.world()).single());
  // ImGui's current context is global; the caller's is put back before returning.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(app.app.world().get<af::gui::GuiContext>(context)->get());
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  std::optional<af::tiles::Rect> rect;
  // ImGui keeps windows it has drawn before, so finding one by name is not enough; Active tells
  // whether it was submitted in the last frame.
  if (window && window->Active)
    rect = af::tiles::Rect{{window->Pos.x, window->Pos.y}, {window->Pos.x + window->Size.x, window->Pos.y + window->Size.y}};
  else if (name == std::string_view("display"))
    rect = af::tiles::Rect{{0, 0}, {ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y}};
  ImGui::SetCurrentContext(previous);
  return rect;
}

TEST(EditorLife, ACommandQueuedAtStartUpReachesTheWorkspaceInTheFirstFrame) {
  EditorTestApp editor(default_layout());
  const ws::ViewerLayout extra = titled("Extra");
  // Startup runs inside the first update, ahead of the drawing, and the same update must already
  // apply the command.
  editor.app.add_systems(af::app::Startup, af::app::system("queue", [extra](ecs::World& world) {
                           EXPECT_TRUE(world.resource<ViewerCommands>().show_at(extra, ws::DockTarget{ws::DockTarget::Auto{}}));
                         }));
  editor.app.update();
  EXPECT_TRUE(editor.workspace().state.tile_index.contains(id_of(extra)));
  // An applied command has to leave the queue, or the next frame would apply it again.
  EXPECT_TRUE(editor.app.world().resource<ViewerCommands>().commands.empty());
}

TEST(EditorLife, WithoutAWorkspaceACommandIsDroppedWithExactlyOneWarning) {
  EditorTestApp editor(default_layout());
  editor.app.update();
  // The first update has built the workspace; only that is taken away, while the GUI object stays
  // and keeps handling commands.
  editor.editor().gui->workspace.reset();
  ViewerCommands& commands = editor.app.world().resource<ViewerCommands>();
  commands.hide_views(ws::ViewTitleSelection::exact("Log"));
  // The capture starts after set-up, so the text holds just the warnings of the two updates below.
  tarven_log_testing::LogCapture log(spdlog::level::warn);
  editor.app.update();
  // A command that was kept for a retry would warn a second time here.
  editor.app.update();
  EXPECT_EQ(log.text(), "velkora_editor::log|warning|failed to queue a Viewer command without a runtime workspace\n");
  EXPECT_TRUE(commands.commands.empty());
}

/// Queues `layout` at Auto the first time the toolbar draws it.
struct QueueingItem final : velkora_editor::toolbar::EditorToolbarItem {
  // Static because the item is registered by type, which leaves the test no instance to hand the
  // layout to.
  static inline std::optional<ws::ViewerLayout> layout;
  std::string_view id() const override { return "test_queueing"; }
  std::string_view group() const override { return "test"; }
  void draw(ecs::World& world) const override {
    // The exchange empties `layout` as it is read, so later frames draw the item without queueing
    // the view again.
    if (layout) world.resource<ViewerCommands>().show_at(*std::exchange(layout, std::nullopt), ws::DockTarget{ws::DockTarget::Auto{}});
  }
};

TEST(EditorLife, ACommandQueuedWhileDrawingAppliesInTheNextFrame) {
  EditorTestApp editor(default_layout());
  velkora_editor::toolbar::register_editor_toolbar_item<QueueingItem>(editor.app);
  // `layout` is still empty here, so this frame only gets the workspace built.
  editor.app.update();
  const ws::ViewerLayout extra = titled("Extra");
  QueueingItem::layout = extra;
  editor.app.update();
  // The command was queued during the drawing of this frame and still waits; the next update
  // applies it.
  EXPECT_FALSE(editor.workspace().state.tile_index.contains(id_of(extra)));
  EXPECT_EQ(editor.app.world().resource<ViewerCommands>().commands.size(), 1u);
  editor.app.update();
  EXPECT_TRUE(editor.workspace().state.tile_index.contains(id_of(extra)));
}

TEST(EditorLife, ADefaultLayoutNamingAnUnregisteredKindFaultsAtStartUp) {
  EditorTestApp editor(default_layout(), {}, false);
  try {
    // The layout is checked in the first update, not when the app is built, so only this call
    // needs the try block.
    editor.app.update();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    const std::string prefix = "every default ViewerLayout ViewIdentity should be registered: View(";
    // The view's identity follows this prefix in the message and is searched for separately.
    EXPECT_EQ(fault.message().substr(0, prefix.size()), prefix) << fault.message();
    EXPECT_NE(fault.message().find(TestLog::identity), std::string::npos) << fault.message();
  }
}

TEST(EditorLife, RestoringTwiceLeavesExactlyTheDefaultViewsAndAFailingRestoreKeepsTheWorkspace) {
  EditorTestApp editor(default_layout());
  editor.app.update();
  ecs::World& world = editor.app.world();
  ASSERT_EQ(live_views(world), 3u);
  editor.app.world().resource<ViewerCommands>().show_at(titled("Extra"), ws::DockTarget{ws::DockTarget::Auto{}});
  editor.app.update();
  ASSERT_EQ(live_views(world), 4u);
  // Starts from four views. A restore that kept the old ones would leave seven after the first
  // round; one that only added missing views would keep Extra.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(editor.editor().gui->reset_layout(world));
    EXPECT_EQ(live_views(world), 3u);
    EXPECT_EQ(editor.workspace().state.tile_index.size(), 3u);
  }
  // A copy, so the comparison at the end is with the state before the failing restore.
  const auto tiles_before = editor.workspace().state.tile_index;
  velkora_editor::editor::EditorGui& gui = *editor.editor().gui;
  const ws::ViewerLayout unregistered(ws::ViewLeaf{"Nowhere", velkora_editor::view::ViewIdentity("test::nowhere"),
                                                   velkora_editor::view::ViewId::next(), {}});
  // The first view is valid and the second is not, so a restore that spawned views as it went and
  // gave up halfway would leave an extra one behind.
  gui.layout = ws::ViewerLayout(ws::Tabs{{declare<TestLog>(), unregistered}});
  EXPECT_FALSE(gui.reset_layout(world));
  // Both the views and their tile ids must be the old ones: equal counts alone would also fit a
  // rebuilt workspace.
  EXPECT_EQ(live_views(world), 3u);
  EXPECT_EQ(editor.workspace().state.tile_index, tiles_before);
}

TEST(EditorLife, AGuiBridgeAddedBeforeTheEditorIsAddedOnce) {
  af::app::App app;
  app.add_plugins(af::gui::GuiPlugin{});
  // The editor plug-in needs the GUI plug-in too and must notice that it is present. Plug-ins are
  // built when added, so no update is needed.
  app.add_plugins(velkora_editor::editor::VelkoraEditorPlugin(default_layout()));
  EXPECT_EQ(std::ranges::count(app.plugin_names(), "app_framework::gui::GuiPlugin"), 1);
}

TEST(EditorLife, TheTitleBarTopsTheToolbarStripAndTheWorkspaceTakesTheRest) {
  for (const bool toolbar : {true, false}) {
    SCOPED_TRACE(toolbar);
    EditorTestApp editor(default_layout(), [&](velkora_editor::editor::VelkoraEditorPlugin& p) { p.show_toolbar = toolbar; });
    editor.app.update();
    editor.app.update();
    // The display rectangle starts at (0, 0), so its max corner is its size.
    const af::tiles::Vec2 size = window_rect(editor, "display")->max;
    EXPECT_EQ(window_rect(editor, "##title_bar"), (af::tiles::Rect{{0, 0}, {size.x, 34}}));
    const float left = toolbar ? 56 : 0;
    if (toolbar) EXPECT_EQ(window_rect(editor, "##editor_toolbar"), (af::tiles::Rect{{0, 34}, {56, size.y}}));
    else EXPECT_EQ(window_rect(editor, "##editor_toolbar"), std::nullopt);
    // With the toolbar the workspace spans from (56, 34) to the display's far corner; without it,
    // from (0, 34), so no empty strip remains.
    EXPECT_EQ(window_rect(editor, "##editor_workspace"), (af::tiles::Rect{{left, 34}, size}));
  }
}

TEST(TitleBarGestures, ADoubleClickOnTheTitleAreaMaximisesAndADragStartsAMove) {
  EditorTestApp editor(default_layout());
  editor.app.update();
  const float centre = window_rect(editor, "display")->max.x / 2;
  // Half the display's width and half of the 34-high bar, away from anything at the bar's ends.
  editor.move_to(centre, 17);
  editor.click();
  // The pointer has not moved since the first click, so ImGui counts the two as a double click.
  editor.click();
  const af::window::Window& window = *editor.app.world().get<af::window::Window>(editor.window);
  EXPECT_EQ(window.maximize_request, true);
  // Pressing alone must not ask for a move; that takes pointer travel with the button held.
  EXPECT_FALSE(window.drag_move_request);
  editor.button(af::input::ButtonState::Pressed);
  // This step covers about 22 points (20 across, 10 down), well over ImGui's default drag
  // threshold of 6.
  editor.move_to(centre + 20, 27);
  editor.move_to(centre + 40, 37);
  EXPECT_TRUE(window.drag_move_request);
}

TEST(EditorLife, StartingInPlayingSelectsTheContinuousMode) {
  EditorTestApp editor(default_layout(),
                       [](velkora_editor::editor::VelkoraEditorPlugin& p) { p.play_state = velkora_editor::editor::PlayState::Playing; });
  // No update has run: the plug-in sets the loop mode while it is added, so the very first frame
  // is already continuous.
  EXPECT_TRUE(editor.app.world().resource<af::window::WindowLoopSettings>().focused_mode.continuous);
  EXPECT_EQ(editor.editor().play_state, velkora_editor::editor::PlayState::Playing);
}

}  // namespace
}  // namespace velkora_editor_test
