/*
 * Drives an ImGui context with simulated mouse input and checks what becomes of a tile tree. A
 * test parses a tree from text and draws it once, and the tab rectangles reported to the behavior
 * during that frame give the places to click next. Mouse changes go into ImGui's io, each followed
 * by a frame in which the tree is edited and the behavior's hooks are called. Results are read
 * back as tree text, recorded edits or tile rectangles.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/gui/gui_context.hpp"
#include "app_framework/tiles/tree_ui.hpp"
#include "support/tile_text.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::tiles;
using tiles_testing::pane_tile;
using tiles_testing::parse_tree;
using tiles_testing::tree_text;

/// Names its panes, closes on request, keeps the panes it is not told to drop, and
/// records every tab's place and every edit.
class RecordingBehavior final : public Behavior<std::string> {
public:
  // `IsMouseClicked` holds only in the frame the button goes down, so a press asks for the drag
  // once, and only from the hovered pane named by `drag_pane`.
  UiResponse pane_ui(TileId, std::string& pane) override {
    ImGui::TextUnformatted(pane.c_str());
    const bool pressed_here = ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    return pane == drag_pane && pressed_here ? UiResponse::DragStarted : UiResponse::None;
  }
  std::string tab_title_for_pane(const std::string& pane) override { return pane; }
  // Without `fixed_tab_width` the base class draws the tab. Otherwise the tab is an invisible
  // button at the cursor and its rectangle is built by hand: from x 100 with width 100 it spans
  // 100 to 200. `on_tab_button` then records that rectangle.
  TabResponse tab_ui(const Tiles<std::string>& tiles, TileId tile, TabState state, float height) override {
    if (!fixed_tab_width) return Behavior::tab_ui(tiles, tile, state, height);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    TabResponse response;
    response.clicked = ImGui::InvisibleButton("custom tab", ImVec2(*fixed_tab_width, height));
    response.hovered = ImGui::IsItemHovered();
    response.rect = {{at.x, at.y}, {at.x + *fixed_tab_width, at.y + height}};
    return response;
  }
  // The button ends at the bar's right edge, and the returned width tells the caller how much of
  // the bar is taken: 40 in a 640-pixel bar covers 600 to 640. Zero means no button.
  float top_bar_right_ui(const Tiles<std::string>&, TileId, Rect bar) override {
    if (right_side == 0) return 0;
    ImGui::SetCursorScreenPos(ImVec2(bar.max.x - right_side, bar.min.y));
    if (ImGui::Button("+", ImVec2(right_side, bar.height()))) ++right_clicks;
    return right_side;
  }
  // Passes the response on unchanged after noting its rectangle. Entries are overwritten but not
  // erased, so the map may still hold tabs that are gone.
  TabResponse on_tab_button(const Tiles<std::string>&, TileId tile, TabResponse response) override {
    tab_rects[tile] = response.rect;
    return response;
  }
  bool is_tab_closable(const Tiles<std::string>&, TileId) override { return true; }
  // The tile is looked up as a pane, so a test may close only tabs that hold a pane, not a
  // container. A refused request is logged too.
  bool on_tab_close(const Tiles<std::string>& tiles, TileId tile) override {
    asked_to_close.push_back(*tiles.get_pane(tile));
    return allow_close;
  }
  bool retain_pane(const std::string& pane) override { return !dropped.contains(pane); }
  SimplificationOptions simplification_options() override { return SimplificationOptions::all(); }
  void on_edit(EditAction action) override { edits.push_back(action); }

  std::size_t count(EditAction action) const { return std::size_t(std::ranges::count(edits, action)); }

  /// The pane whose UI starts a drag when pressed.
  std::string drag_pane;
  /// A tab UI of its own, each tab this wide.
  std::optional<float> fixed_tab_width;
  /// A button this wide at the right of every bar.
  float right_side = 0;
  int right_clicks = 0;
  std::map<TileId, Rect> tab_rects;
  std::vector<EditAction> edits;
  std::vector<std::string> asked_to_close;
  bool allow_close = true;
  std::set<std::string> dropped;
};

/// A tree over a whole 640×480 display, fed through ImGui's io.
class TilesUi : public ::testing::Test {
protected:
  // ImGui calls act on the current context, so it has to be set before a test draws.
  void SetUp() override { ImGui::SetCurrentContext(context.get()); }
  // Runs before the fixture's members are destroyed, so ImGui is not left pointing at a context
  // that is gone.
  void TearDown() override { ImGui::SetCurrentContext(nullptr); }

  // The frame is needed after parsing: it lays out the tiles and fills the rectangles that `tab`
  // reads. The behavior is not reset, so earlier edits stay recorded.
  void show(const char* text) {
    tree = parse_tree(text, "workspace");
    frame();
  }
  // ImGui needs the display size and a positive time step before `NewFrame`. The window covers the
  // display without padding, so tile and mouse coordinates are the same.
  void frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640, 480);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(640, 480));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("Workspace", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // ImGui takes the padding in `Begin`, so it can be restored here, before windows inside the
    // tree are drawn.
    ImGui::PopStyleVar();
    tiles::ui(tree, behavior);
    ImGui::End();
    ImGui::Render();
  }
  void move_to(Vec2 at) {
    ImGui::GetIO().MousePos = ImVec2(at.x, at.y);
    frame();
  }
  // ImGui finds clicks by comparing the button's state between frames, so a press and a release
  // each need a frame of their own.
  void button(ImGuiMouseButton which, bool down) {
    ImGui::GetIO().MouseDown[which] = down;
    frame();
  }
  void click(Vec2 at, ImGuiMouseButton which = ImGuiMouseButton_Left) {
    move_to(at);
    button(which, true);
    button(which, false);
  }
  /// Press at `from`, move past the drag threshold, then to `to`, and release there.
  void drag(Vec2 from, Vec2 to) {
    // Two moves with the button down make two frames of dragging before the release. The last
    // frame draws the tree as the drop left it.
    move_to(from);
    button(ImGuiMouseButton_Left, true);
    move_to({from.x + 20, from.y + 20});
    move_to(to);
    button(ImGuiMouseButton_Left, false);
    frame();
  }
  // The centre of the tab as last drawn; `at` throws if no tab was recorded for the tile.
  Vec2 tab(const char* name) { return behavior.tab_rects.at(pane_tile(tree, name)).center(); }
  // Needs a tree whose root is a linear container, such as `H[...]`.
  float share(TileId child) { return tree.tiles.get_container(*tree.root)->as_linear()->share(child); }

  gui::GuiContext context;
  tiles_testing::NamedTree tree{"workspace"};
  RecordingBehavior behavior;
};

TEST_F(TilesUi, ClickingATabMakesItActive) {
  show("H[T[a, b], T[c]]");
  click(tab("b"));
  EXPECT_EQ(tree_text(tree), "H[T[a, *b], T[c]]");
  EXPECT_EQ(behavior.edits, std::vector{EditAction::TabSelected});
  frame();
  EXPECT_TRUE(tree.is_active(pane_tile(tree, "b")));
  EXPECT_FALSE(tree.is_active(pane_tile(tree, "a")));
}

TEST_F(TilesUi, ACustomTabUiAndTheBarsRightSide) {
  behavior.fixed_tab_width = 100;
  behavior.right_side = 40;
  show("T[a, b, c, d, e, f, g]");  // 700 pixels of tabs in a 640-pixel bar
  EXPECT_EQ(behavior.tab_rects.at(pane_tile(tree, "b")), (Rect{{100, 0}, {200, 24}}));
  // x 620 is on the button, at 600 to 640, where the seventh tab would otherwise begin.
  click({620, 12});
  EXPECT_EQ(behavior.right_clicks, 1);
  EXPECT_TRUE(behavior.edits.empty()) << "the right side holds no tab";
  // The sixth tab, `f`, spans 500 to 600.
  click({550, 12});
  EXPECT_EQ(tree_text(tree), "T[a, b, c, d, e, *f, g]");
}

TEST_F(TilesUi, ASplitterResizesTheTwoSharesInProportionDownToTheMinimumSize) {
  show("H[T[a], T[b]]");
  const TileId left = *tree.tiles.parent_of(pane_tile(tree, "a")), right = *tree.tiles.parent_of(pane_tile(tree, "b"));
  // 639 pixels after the 1-pixel gap: 319.5 each, the gap's middle at 320.
  ASSERT_EQ(tree.tiles.rect(left)->max.x, 319.5f);
  move_to({320, 240});
  button(ImGuiMouseButton_Left, true);
  move_to({360, 240});
  // The gap follows the pointer by 360 − 320 = 40 pixels: 319.5 + 40 on the left, 319.5 − 40 on
  // the right. The shares keep their sum of 2.
  EXPECT_FLOAT_EQ(share(left) / share(right), 359.5f / 279.5f);
  EXPECT_FLOAT_EQ(share(left) + share(right), 2.0f);
  // Far outside the window, so the right tile stops at its minimum of 32 of the 639 pixels, a
  // share of about 0.1.
  move_to({1000, 240});
  button(ImGuiMouseButton_Left, false);
  EXPECT_NEAR(share(right), 2.0f * 32 / 639, 1e-6f);
  EXPECT_NEAR(tree.tiles.rect(right)->width(), 32.0f, 1e-3f);
  // One edit for each of the two moves; the press and the release add none.
  EXPECT_EQ(behavior.count(EditAction::TileResized), 2u);
  EXPECT_EQ(behavior.edits.size(), 2u);
}

TEST_F(TilesUi, DraggingATabDropsItWhereThePointerIs) {
  struct Case {
    const char* before;
    const char* dragged;
    Vec2 to;  // absolute, or beside the tab named in `onto`
    const char* onto;
    const char* after;
  };
  const Case cases[] = {
      // The lower pane's right edge: the pane's tabs split with the dragged one.
      {"V[T[a, b], T[c]]", "b", {620, 370}, nullptr, "V[T[a], H[T[c], T[b]]]"},
      {"V[T[a, b], T[c]]", "b", {20, 370}, nullptr, "V[T[a], H[T[b], T[c]]]"},
      {"V[T[a, b], T[c]]", "b", {320, 470}, nullptr, "V[T[a], T[c], T[b]]"},
      // Another tab bar, right of its tab.
      {"H[T[a, b], T[c]]", "b", {30, 0}, "c", "H[T[a], T[c, *b]]"},
      // Its own bar, past the last tab.
      {"T[a, b, c]", "a", {30, 0}, "c", "T[b, c, *a]"},
  };
  for (const Case& c : cases) {
    show(c.before);
    // The previous case's edits are still there, as `show` leaves the behavior alone.
    behavior.edits.clear();
    // Worked out after `show`, since a tab's place depends on the tree just drawn. {30, 0} is an
    // offset from the tab's centre, so the drop falls to the right of its middle.
    const Vec2 to = c.onto ? Vec2{tab(c.onto).x + c.to.x, tab(c.onto).y + c.to.y} : c.to;
    drag(tab(c.dragged), to);
    EXPECT_EQ(tree_text(tree), c.after) << c.before << " dragging " << c.dragged;
    // The drag is reported in each of the two frames it is held, then the drop.
    EXPECT_EQ(behavior.edits, (std::vector{EditAction::TileDragged, EditAction::TileDragged, EditAction::TileDropped}))
        << c.before;
    EXPECT_EQ(tree.dragged_tile, std::nullopt);
  }
}

TEST_F(TilesUi, APanesUiCanStartADrag) {
  show("H[T[a], T[c]]");
  behavior.drag_pane = "c";
  // x 480 is in the right half, on pane `c`. Once `c` joins the tabs of `a`, its emptied container
  // and the row with one child left are simplified away.
  drag({480, 240}, {tab("a").x + 40, tab("a").y});
  EXPECT_EQ(tree_text(tree), "T[a, *c]");
  // The press frame counts here, then the two moves; a drag by the tab reports the moves alone.
  EXPECT_EQ(behavior.count(EditAction::TileDragged), 3u) << "from the press on";
  EXPECT_EQ(behavior.count(EditAction::TileDropped), 1u);
}

TEST_F(TilesUi, ADragReleasedOverNothingChangesNothing) {
  show("H[T[a, b], T[c]]");
  // Over its own pane: the dragged tile is no place to drop it.
  click(tab("b"));
  behavior.edits.clear();
  drag(tab("b"), {100, 200});
  EXPECT_EQ(tree_text(tree), "H[T[a, *b], T[c]]");
  EXPECT_EQ(behavior.count(EditAction::TileDropped), 0u);
}

TEST_F(TilesUi, TheCloseHookDecidesWhetherATabCloses) {
  show("H[T[a, b], T[c]]");
  behavior.allow_close = false;
  click(tab("b"), ImGuiMouseButton_Middle);
  const Rect b = behavior.tab_rects.at(pane_tile(tree, "b"));
  // The button's centre: in from the tab's right edge by the spacing, then by half the button.
  const Vec2 close_button{b.max.x - behavior.tab_title_spacing() - kCloseButtonSize / 2, b.center().y};
  click(close_button);
  // One request from the middle click and one from the close button; neither selects the tab.
  EXPECT_EQ(behavior.asked_to_close, (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(tree_text(tree), "H[T[a, b], T[c]]");
  EXPECT_TRUE(behavior.edits.empty());

  behavior.allow_close = true;
  click(close_button);
  EXPECT_EQ(tree_text(tree), "H[T[a], T[c]]");
  // Tile 2 is `b`: ids count from 1, `a` first.
  EXPECT_FALSE(tree.tiles.contains(TileId{2}));
  EXPECT_EQ(behavior.edits, std::vector{EditAction::TabClosed});
}

TEST_F(TilesUi, RetentionFalseDropsAPane) {
  show("H[T[a, b], T[c]]");
  behavior.dropped = {"c"};
  frame();
  frame();  // the emptied tab container goes at the next tidying
  EXPECT_EQ(tree_text(tree), "T[a, b]");
  // `a`, `b` and their tab container; the row around them went once it had a single child.
  EXPECT_EQ(tree.tiles.size(), 3u);
}

TEST_F(TilesUi, TheActiveTilesLeaveOutInactiveTabsAndHiddenTiles) {
  // a1 b2 T3 c4 T5 d6 T7 H8
  show("H[T[a, b], ~T[c], T[d]]");
  EXPECT_EQ(tree.active_tiles, (std::set<TileId>{{1}, {3}, {6}, {7}, {8}}));
  // `b` is behind `a`, and hiding T5 takes its pane c4 out as well.
  EXPECT_EQ(tree.inactive_tiles(), (std::vector<TileId>{{2}, {4}, {5}}));
  tree.tiles.set_visible(TileId{5}, true);
  click(tab("b"));
  frame();
  EXPECT_EQ(tree.inactive_tiles(), (std::vector<TileId>{{1}}));
}

}  // namespace
