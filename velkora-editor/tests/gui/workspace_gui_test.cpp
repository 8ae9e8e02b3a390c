/*
 * Drives a ViewerWorkspace inside a real GUI frame and checks what pointer input, commands and
 * entity changes do to its tiles, views and viewports. Each test declares layouts, has the fixture
 * build them, then moves or clicks at positions taken from the last drawn frame. The panel
 * callback draws the workspace, measures its tabs and then runs the test's own `extra` step, so
 * `extra` sees the state the same frame has just produced. The results are read from marker
 * components in the world and from the workspace's tile tree and state.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor_testing/tab_geometry.hpp"
#include "support/workspace_app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"
#include "velkora_editor/workspace/editor_tile_behavior.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;
namespace vp = velkora_editor::viewport;
using app_framework::input::MouseButton;
using velkora_editor::view::ViewActive;
using velkora_editor::view::ViewHovered;
using velkora_editor::view::ViewId;
using velkora_editor::view::ViewInputOwner;
using velkora_editor::view::ViewVisibility;
using ws::ViewerLayout;
using ws::ViewerWorkspace;

/// A workspace drawn into the test window each frame, then `extra`.
class WorkspaceGui : public ::testing::Test {
 protected:
  WorkspaceGui() {
    register_workspace_kinds(gui.app);
    *gui.panel = [this](ecs::World& world) {
      // Frames that run before build() has filled the optional draw no workspace.
      if (workspace) {
        workspace->draw(gui.window, world);
        // Measured after the draw, so that the centres belong to the tiles as this frame laid them
        // out.
        measure_tabs();
      }
      if (extra) extra(world);
    };
  }

  ecs::World& world() { return gui.app.world(); }
  // Creates the workspace and runs one frame, because pane rectangles and tab centres exist only
  // after a draw. An `extra` that should already take part in that frame has to be set before the
  // call. A failed assertion leaves only this helper, not the calling test.
  void build(const ViewerLayout& layout) {
    auto built = ViewerWorkspace::from_layout(layout, world());
    ASSERT_TRUE(built) << built.error().message();
    workspace.emplace(std::move(*built));
    gui.app.update();
  }
  tiles::TileId tile(const ViewerLayout& view) const { return workspace->state.tile_index.at(id_of(view)); }
  // The binding can be present but empty, as it is after a despawn, so this may be used only while
  // the view has an entity.
  ecs::Entity entity(const ViewerLayout& view) const { return *workspace->state.bindings.at(id_of(view)); }
  ImVec2 pane_centre(const ViewerLayout& view) const {
    // The tile needs a rectangle from an earlier draw, since the optional is dereferenced
    // unchecked.
    const tiles::Vec2 c = workspace->tree.tiles.rect(tile(view))->center();
    return ImVec2(c.x, c.y);
  }
  // The map's at() throws for a tile whose tab was not measured in the last drawn frame.
  ImVec2 tab_centre(const ViewerLayout& view) const { return centres.at(tile(view)); }

  void measure_tabs() { centres = tab_centres(*workspace, world()); }

  GuiApp gui;
  std::optional<ViewerWorkspace> workspace;
  std::function<void(ecs::World&)> extra;
  std::map<tiles::TileId, ImVec2> centres;
};

TEST_F(WorkspaceGui, TheMarkersFollowThePointer) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>();
  // Side by side both panes are on screen at once, which is why both are active although only one
  // can be hovered.
  build(ViewerLayout(ws::Horizontal{{log, scenes}}));
  gui.move_to(pane_centre(log));
  EXPECT_TRUE(world().has<ViewActive>(entity(log)) && world().has<ViewActive>(entity(scenes)));
  EXPECT_TRUE(world().has<ViewHovered>(entity(log)));
  EXPECT_FALSE(world().has<ViewHovered>(entity(scenes)));
  gui.move_to(pane_centre(scenes));
  EXPECT_FALSE(world().has<ViewHovered>(entity(log)));
  EXPECT_TRUE(world().has<ViewHovered>(entity(scenes)));
  EXPECT_FALSE(world().has<ViewInputOwner>(entity(scenes))) << "hovering claims nothing";
  // Input ownership takes a click; the hover before it left the marker absent.
  gui.click(pane_centre(scenes));
  EXPECT_TRUE(world().has<ViewInputOwner>(entity(scenes)));
}

/// The scene of a viewport belongs to its camera: there the GUI does not want the pointer
/// (wheel steps and clicks pass to the scene), over any other pane it does.
TEST_F(WorkspaceGui, TheGuiWantsThePointerOverItsPanesButNotOverAViewportsScene) {
  const ViewerLayout log = declare<TestLog>(), viewport = declare_viewport();
  build(ViewerLayout(ws::Horizontal{{log, viewport}}));
  // Looks the resource up again on each call, so it reports the state after the latest frame.
  const auto wants_pointer = [&] { return world().resource<app_framework::gui::GuiWantsInput>().wants_pointer; };
  // The second pass enters the scene from the log, so the flag has to drop again after having been
  // set.
  for (int pass = 0; pass < 2; ++pass) {
    gui.move_to(pane_centre(viewport));
    EXPECT_FALSE(wants_pointer()) << "over the scene";
    EXPECT_TRUE(world().has<ViewHovered>(entity(viewport)));
    gui.move_to(pane_centre(log));
    EXPECT_TRUE(wants_pointer()) << "over the log";
  }
}

TEST_F(WorkspaceGui, ATabClickMovesInputAndTheCurrentViewAndTheOldTabLosesItsMarkers) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>(), viewport = declare_viewport();
  // Log and Scenes share one tab container, and the viewport beside it first takes the input that
  // the tab click has to move away.
  build(ViewerLayout(ws::Horizontal{{ViewerLayout(ws::Tabs{{log, scenes}}), viewport}}));
  gui.click(pane_centre(viewport));
  ASSERT_TRUE(world().has<ViewInputOwner>(entity(viewport)));
  // Placed by hand, since the pointer is over the viewport and the log would not be hovered.
  // Without it, the check that the marker is stripped would prove nothing.
  world().insert(entity(log), ViewHovered{});

  gui.click(tab_centre(scenes));
  EXPECT_TRUE(world().has<ViewInputOwner>(entity(scenes)));
  EXPECT_FALSE(world().has<ViewInputOwner>(entity(viewport)));
  EXPECT_EQ(workspace->state.current_view, id_of(scenes));
  EXPECT_FALSE(world().has<ViewActive>(entity(log)) || world().has<ViewHovered>(entity(log)))
      << "the tab that became inactive is stripped";

  const ViewerLayout shown = titled("Shown");
  // A queued command waits for the next frame, hence the update before the result is read.
  workspace->queue({ws::ViewerCommand::Show{shown}});
  gui.app.update();
  // The tab click made Scenes the current view, and the newly shown view joins that view's
  // container rather than the viewport's side.
  EXPECT_EQ(workspace->tree.tiles.parent_of(tile(shown)), workspace->tree.tiles.parent_of(tile(scenes)));
}

TEST_F(WorkspaceGui, APaneWhoseEntityWasDespawnedIsGoneAfterRetention) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>();
  build(ViewerLayout(ws::Horizontal{{log, scenes}}));
  // Kept now, because tile() could no longer find the view once its index entry is gone.
  const tiles::TileId gone = tile(scenes);
  world().despawn(entity(scenes));
  gui.app.update();
  gui.app.update();
  EXPECT_FALSE(workspace->tree.tiles.contains(gone));
  EXPECT_FALSE(workspace->state.tile_index.contains(id_of(scenes)));
  EXPECT_FALSE(workspace->state.titles.find("Scenes")->holder);
  // The view's key stays in the bindings with an empty value, while its tile, index entry and
  // title holder are released.
  EXPECT_FALSE(workspace->state.bindings.at(id_of(scenes)));
  EXPECT_TRUE(workspace->tree.tiles.contains(tile(log)));
}

TEST_F(WorkspaceGui, TheOnlyViewportCannotCloseAndIgnoresAMiddleClick) {
  const ViewerLayout viewport = declare_viewport(), log = declare<TestLog>();
  build(ViewerLayout(ws::Tabs{{viewport, log}}));
  // Built directly on the workspace's state, so the closing rule can be asked without any pointer
  // input.
  ws::EditorTileBehavior behavior(gui.window, workspace->state, world(), {}, false);
  EXPECT_FALSE(behavior.is_tab_closable(workspace->tree.tiles, tile(viewport)));
  EXPECT_FALSE(behavior.is_tab_closable(workspace->tree.tiles, *workspace->tree.root_tile())) << "a container";
  EXPECT_TRUE(behavior.is_tab_closable(workspace->tree.tiles, tile(log)));

  // The same gesture is used on both tabs: the viewport's has no effect, the log's closes the
  // view, despawns its entity and frees its title.
  gui.click(tab_centre(viewport), MouseButton::Middle);
  EXPECT_TRUE(workspace->state.tile_index.contains(id_of(viewport)));
  // Remembered before the click, since entity() needs a binding that the close may take away.
  const ecs::Entity log_entity = entity(log);
  gui.click(tab_centre(log), MouseButton::Middle);
  EXPECT_FALSE(workspace->state.tile_index.contains(id_of(log)));
  EXPECT_FALSE(world().is_alive(log_entity));
  EXPECT_FALSE(workspace->state.titles.find("Log")->holder);
}

TEST_F(WorkspaceGui, AddPanelShowsASingleKindSelectedHidesItThenRevealsIt) {
  const ViewerLayout viewport = declare_viewport(), log = declare<TestLog>();
  build(ViewerLayout(ws::Tabs{{viewport, log}}));
  // The entries in a window of their own: Viewport, Log, Scenes, in registration order.
  std::vector<ImVec2> rows;
  extra = [&](ecs::World& w) {
    ImGui::SetNextWindowPos(ImVec2(420, 20));
    ImGui::SetNextWindowSize(ImVec2(200, 200));
    // Without decoration there is no title bar or scrolling to move the entries away from the
    // computed rows.
    ImGui::Begin("Add Panel", nullptr, ImGuiWindowFlags_NoDecoration);
    rows.clear();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float step = ImGui::GetTextLineHeightWithSpacing();
    // The middle of each text line. With a 16 pixel line and 4 pixels of spacing the step is 20,
    // so the rows lie 8, 28 and 48 pixels below the start.
    for (int i = 0; i < 3; ++i) rows.emplace_back(start.x + 20, start.y + i * step + ImGui::GetTextLineHeight() / 2);
    // A new behavior each frame, over the same workspace state; the lasting effects of a click
    // therefore live in that state and its commands.
    ws::EditorTileBehavior behavior(gui.window, workspace->state, w, {}, false);
    behavior.add_panel_ui(workspace->tree.tiles, *workspace->tree.root_tile());
    ImGui::End();
    workspace->apply_commands(w);  // as the workspace's draw does after its tiles
  };
  // Fills `rows` before the first click needs them.
  gui.app.update();
  // Items are numbered in registration order, the same order as the rows, so state_of(1) and
  // rows[1] both mean Log.
  const auto state_of = [&](std::size_t item) {
    const auto& items = world().resource<velkora_editor::add_panel::AddPanelRegistry>().items;
    return ws::add_panel_state(workspace->tree.tiles, workspace->state, world(), items.at(item));
  };
  EXPECT_EQ(state_of(0), ws::AddPanelState::New) << "a viewport opens another";
  EXPECT_EQ(state_of(1), ws::AddPanelState::Shown);
  EXPECT_EQ(state_of(2), ws::AddPanelState::New);

  gui.click(rows[1]);
  // Hiding is not closing: the view keeps its entity and its tile, and only the visibility in both
  // places changes, so the next click can reveal the same view.
  EXPECT_FALSE(world().get<ViewVisibility>(entity(log))->visible);
  EXPECT_FALSE(workspace->tree.tiles.is_visible(tile(log)));
  EXPECT_EQ(state_of(1), ws::AddPanelState::Hidden);
  gui.click(rows[1]);
  EXPECT_TRUE(world().get<ViewVisibility>(entity(log))->visible);
  EXPECT_TRUE(workspace->tree.tiles.is_visible(tile(log)));

  // Counted before the click, to tell a newly opened view from one that was merely revealed.
  const std::size_t panes = workspace->state.tile_index.size();
  gui.click(rows[2]);
  EXPECT_EQ(workspace->state.tile_index.size(), panes + 1) << "a new Scenes view in the tabs";
  EXPECT_EQ(state_of(2), ws::AddPanelState::Shown);
}

TEST_F(WorkspaceGui, TheViewportFrameIsWrittenOnlyOnChangeAndKeepsItsLock) {
  const ViewerLayout viewport = declare_viewport(), log = declare<TestLog>();
  build(ViewerLayout(ws::Horizontal{{viewport, log}}));
  const ecs::Entity e = entity(viewport);
  // A copy, not a pointer, so that it can still be compared after later frames have rewritten the
  // component.
  const vp::ViewportFrame first = *world().get<vp::ViewportFrame>(e);
  EXPECT_EQ(first.window, gui.window);
  // The pane's ImGui window: the tile's rectangle, its size rounded down as ImGui does.
  const tiles::Rect pane = *workspace->tree.tiles.rect(tile(viewport));
  EXPECT_EQ(first.rect.min, pane.min);
  EXPECT_EQ(first.rect.width(), std::floor(pane.width()));
  EXPECT_EQ(first.rect.height(), std::floor(pane.height()));
  EXPECT_FALSE(first.lock_aspect_ratio);
  // The change tick moves when the component is written, even with equal values, so it can show a
  // needless write that comparing values would miss.
  const auto changed_at = [&] { return world().storage<vp::ViewportFrame>()->ticks(e)->changed; };
  const auto tick = changed_at();
  gui.app.update();
  EXPECT_EQ(changed_at(), tick) << "the same rectangle writes nothing";

  // Set from outside the workspace; the resize below forces a new frame to be written, which has
  // to carry this flag over instead of resetting it.
  world().get_mut<vp::ViewportFrame>(e)->get_mut().lock_aspect_ratio = true;
  tiles::Container& split = *workspace->tree.tiles.get_container(*workspace->tree.root_tile());
  // Raising the first child's share widens the viewport at the log's expense.
  split.as_linear()->shares[split.children()[0]] = 3;
  gui.app.update();
  const vp::ViewportFrame resized = *world().get<vp::ViewportFrame>(e);
  EXPECT_GT(resized.rect.width(), first.rect.width());
  EXPECT_TRUE(resized.lock_aspect_ratio);
}

/// A toolbar item of a fixed width that records the area it was given.
template <int Width, bool Applicable>
struct SizedItem final : vp::ViewportToolbarItem {
  // Each combination of template arguments has its own record. It keeps the last rectangle across
  // frames, so a test has to reset it before it can show that an item was not drawn.
  static inline std::optional<tiles::Rect> drawn;
  std::string_view id() const override { return id_text; }
  bool is_applicable(ecs::Entity, std::optional<ecs::Entity> camera, const ecs::World&) const override {
    // Also requires that no camera is passed, so these items appear only for a viewport without
    // one.
    return Applicable && !camera;
  }
  float width() const override { return Width; }
  void draw(ViewId, ecs::Entity, ecs::World&) const override {
    // The item is drawn inside a window of its own, so the current window's position and size are
    // the area it was given.
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    drawn = tiles::Rect{{min.x, min.y}, {min.x + size.x, min.y + size.y}};
  }
  // A static string, because id() hands out a view into it. The width makes it distinct, as in
  // "item.132".
  static inline const std::string id_text = "item." + std::to_string(Width);
};

TEST_F(WorkspaceGui, ToolbarItemsAreLaidOutLeftToRightEightApart) {
  using Wide = SizedItem<132, true>;
  using Wider = SizedItem<280, true>;
  using Skipped = SizedItem<50, false>;
  using Narrow = SizedItem<10, true>;
  // The narrow one first: the row is wider than the pane, and ImGui skips a child
  // window it cannot see at all.
  vp::register_viewport_toolbar_item<Narrow>(gui.app);
  vp::register_viewport_toolbar_item<Wide>(gui.app);
  // Registered between two drawn items on purpose: an item that does not apply must leave neither
  // a slot nor an extra gap.
  vp::register_viewport_toolbar_item<Skipped>(gui.app);
  vp::register_viewport_toolbar_item<Wider>(gui.app);
  const ViewerLayout viewport = declare_viewport();
  build(viewport);
  gui.app.update();
  ASSERT_TRUE(Wide::drawn && Wider::drawn && Narrow::drawn);
  EXPECT_FALSE(Skipped::drawn);
  const tiles::Rect pane = *workspace->tree.tiles.rect(tile(viewport));
  EXPECT_EQ(Narrow::drawn->min, (tiles::Vec2{pane.min.x + 12, pane.min.y + 12}));
  // Measured from the pane's left edge, Narrow covers 12 to 44, Wide 52 to 184 and Wider 192 to
  // 472.
  EXPECT_EQ(Narrow::drawn->width(), 32.0f) << "a width-10 item gets 32";
  EXPECT_EQ(Narrow::drawn->height(), 32.0f);
  EXPECT_EQ(Wide::drawn->min.x, Narrow::drawn->max.x + 8);
  EXPECT_EQ(Wide::drawn->width(), 132.0f);
  EXPECT_EQ(Wider::drawn->min.x, Wide::drawn->max.x + 8) << "132 + 8 + 280";
  EXPECT_EQ(Wider::drawn->width(), 280.0f);

  // Without the switch, no toolbar.
  Wide::drawn.reset();
  // Wide's record was cleared just before, so a value found after the next frame could only come
  // from a new draw.
  world().insert(entity(viewport), vp::ViewportToolbarVisibility{false});
  gui.app.update();
  EXPECT_FALSE(Wide::drawn);
}

TEST_F(WorkspaceGui, TheToolbarEntryFlipsItsViewportsSwitch) {
  const ViewerLayout viewport = declare_viewport();
  build(viewport);
  ImVec2 entry;
  extra = [&](ecs::World& w) {
    ImGui::SetNextWindowPos(ImVec2(420, 20));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoDecoration);
    // Read again each frame, so the entry is always given the current state and a second click
    // flips it back.
    const auto* visibility = w.get<vp::ViewportToolbarVisibility>(entity(viewport));
    vp::toolbar_visibility_menu_entry(entity(viewport), visibility->visible, w);
    // Has to follow the entry directly, because it refers to the item drawn last.
    entry = last_item_centre();
    ImGui::End();
  };
  gui.app.update();
  EXPECT_STREQ(vp::toolbar_visibility_label(true), "Viewport Toolbar \u2713");
  EXPECT_STREQ(vp::toolbar_visibility_label(false), "Viewport Toolbar");
  gui.click(entry);
  EXPECT_FALSE(world().get<vp::ViewportToolbarVisibility>(entity(viewport))->visible);
  gui.click(entry);
  EXPECT_TRUE(world().get<vp::ViewportToolbarVisibility>(entity(viewport))->visible);
}

TEST_F(WorkspaceGui, TheDebugOverlayNamesViewAndTiles) {
  // Two equal ids are passed, and the text still names the tile's own id and the mapped one
  // separately.
  EXPECT_EQ(ws::pane_debug_text(ViewId(3), tiles::TileId{12}, tiles::TileId{12}),
            "ViewId: 3 \u00b7 actual TileId: TileId(12) \u00b7 mapped TileId: TileId(12)");
  const ViewerLayout log = declare<TestLog>();
  build(log);
  // Starts at -1, so that the 0 expected below also proves that the step ran.
  int overlay_vertices = -1;
  // Runs after the workspace is drawn, so the count includes whatever the overlay added in this
  // frame.
  extra = [&](ecs::World&) { overlay_vertices = ImGui::GetForegroundDrawList()->VtxBuffer.Size; };
  gui.app.update();
  EXPECT_EQ(overlay_vertices, 0);
  world().insert_resource(velkora_editor::editor::EditorDebugOptions{true});
  gui.app.update();
  EXPECT_GT(overlay_vertices, 0);
}

TEST_F(WorkspaceGui, ThePaneMenuOfAViewportsTabsBeginsWithItsToolbarSwitch) {
  const ViewerLayout viewport = declare_viewport();
  float padding = 0;
  // Read inside the panel, where the app's ImGui context is current, and set before build() so
  // that its frame already fills the value. The padding separates the menu's top from its first
  // row and is part of the click position below.
  extra = [&](ecs::World&) { padding = ImGui::GetStyle().WindowPadding.y; };
  build(viewport);
  const tiles::Rect bar = *workspace->tree.tiles.rect(*workspace->tree.root_tile());
  gui.click(ImVec2(bar.max.x - 14, bar.min.y + 14));  // the "..." at the bar's right end
  // Gives the opened menu a frame of its own before its first row is clicked.
  gui.app.update();
  // The menu hangs from the bar's right end; its first row is the switch.
  gui.click(ImVec2(bar.max.x - 30, bar.min.y + 28 + padding + 8));
  EXPECT_FALSE(world().get<vp::ViewportToolbarVisibility>(entity(viewport))->visible);
}

TEST_F(WorkspaceGui, AViewportPresentsItsCamerasImageUntilItHasNone) {
  namespace af = app_framework;
  auto& images = world().resource<af::asset::Assets<af::image::Image>>();
  // A 400 by 200 image filled from a single pixel: four bytes, one for each RGBA channel.
  const auto image = images.add(
      af::image::Image::filled(400, 200, af::render::TextureFormat::Rgba8UnormSrgb, std::vector<std::byte>(4)));
  af::render::Camera image_camera, window_camera;
  // An inactive camera does for this test, since what is checked is the link from its target image
  // to the pane, not any rendered content.
  image_camera.is_active = false;
  image_camera.target = af::render::ImageTarget{image};
  window_camera.target = af::render::WindowTarget{gui.window};
  const ecs::Entity camera = world().spawn(image_camera), on_window = world().spawn(window_camera);
  // The camera is bound while the layout is built, so the presentation is expected after the very
  // first frame.
  const ViewerLayout viewport = vp::camera(vp::Viewport::builder(), camera).into_layout();
  build(viewport);
  const ecs::Entity e = entity(viewport);
  const auto* presented = world().get<vp::ViewportImagePresentation>(e);
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->image, image.id());
  EXPECT_EQ(presented->texture, world().resource<af::gui::GuiUserTextures>().image_id(image.id()));
  // As with the viewport frame, an unchanged tick shows that an idle frame left the component
  // alone.
  const auto tick = world().storage<vp::ViewportImagePresentation>()->ticks(e)->changed;
  gui.app.update();
  EXPECT_EQ(world().storage<vp::ViewportImagePresentation>()->ticks(e)->changed, tick) << "written only on change";

  // A default binding names no camera, which takes the presentation away.
  world().insert(e, vp::ViewportCameraBinding{});
  gui.app.update();
  EXPECT_FALSE(world().has<vp::ViewportImagePresentation>(e)) << "unbound: gone in the same frame";
  // Bound again, this time to a camera that targets the window and so has no image to present.
  world().insert(e, vp::ViewportCameraBinding{vp::ViewportCameraBinding::Direct{on_window}});
  gui.app.update();
  EXPECT_FALSE(world().has<vp::ViewportImagePresentation>(e)) << "a window camera is placed, not painted";
  // Only the image presentation goes; the pane keeps its frame.
  EXPECT_TRUE(world().has<vp::ViewportFrame>(e));
}

}  // namespace velkora_editor_test
