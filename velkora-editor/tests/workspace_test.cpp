#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/workspace_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace velkora_editor_test {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;
using velkora_editor::view::ViewActive;
using velkora_editor::view::ViewHovered;
using velkora_editor::view::ViewId;
using velkora_editor::view::ViewInputOwner;
using velkora_editor::view::ViewVisibility;
using ws::DockTarget;
using ws::ViewerCommand;
using ws::ViewerLayout;
using ws::ViewerWorkspace;

TEST(TitleIndex, NumbersCountOnAndTheBareTitleIsReused) {
  ws::TitleIndex titles;
  EXPECT_EQ(titles.allocate("Scene", ViewId(1)), "Scene");
  EXPECT_EQ(titles.allocate("Scene", ViewId(2)), "Scene #1");
  EXPECT_EQ(titles.allocate("Scene", ViewId(3)), "Scene #2");
  titles.release("Scene #1", ViewId(3));
  EXPECT_EQ(titles.find("Scene #1")->holder, ViewId(2)) << "only the holder releases";
  titles.release("Scene #1", ViewId(2));
  EXPECT_EQ(titles.allocate("Scene", ViewId(4)), "Scene #3");
  titles.release("Scene", ViewId(1));
  EXPECT_EQ(titles.allocate("Scene", ViewId(5)), "Scene");
  EXPECT_FALSE(titles.find("Scene #1")->holder) << "a released number waits for the counter";
}

TEST(TitleIndex, ANumberedTitleHeldAsABaseIsSkipped) {
  ws::TitleIndex titles;
  titles.allocate("Scene #1", ViewId(1));
  titles.allocate("Scene", ViewId(2));
  EXPECT_EQ(titles.allocate("Scene", ViewId(3)), "Scene #2");
  EXPECT_EQ(titles.allocate("Scene #1", ViewId(4)), "Scene #1 #1");
}

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override { register_workspace_kinds(app); }
  ecs::World& world() { return app.world(); }
  ViewerWorkspace build(const ViewerLayout& layout) {
    auto built = ViewerWorkspace::from_layout(layout, world());
    if (!built) ADD_FAILURE() << built.error().message();
    return std::move(*built);
  }
  static tiles::TileId tile_of(const ViewerWorkspace& workspace, ViewId view) {
    return workspace.state.tile_index.at(view);
  }
  static tiles::TileId parent(const ViewerWorkspace& workspace, tiles::TileId tile) {
    return *workspace.tree.tiles.parent_of(tile);
  }
  static const tiles::Container& container(const ViewerWorkspace& workspace, tiles::TileId tile) {
    return *workspace.tree.tiles.get_container(tile);
  }
  ecs::Entity entity(const ViewerWorkspace& workspace, ViewId view) { return *workspace.state.bindings.at(view); }

  app_framework::app::App app;
};

TEST_F(Workspace, ALoneLeafBecomesAOneTabRoot) {
  const ViewerLayout log = declare<TestLog>();
  const ViewerWorkspace workspace = build(log);
  const tiles::Container& root = container(workspace, *workspace.tree.root_tile());
  ASSERT_NE(root.as_tabs(), nullptr);
  EXPECT_EQ(root.children(), std::vector{tile_of(workspace, id_of(log))});
  EXPECT_EQ(root.as_tabs()->active, tile_of(workspace, id_of(log)));
  EXPECT_EQ(workspace.state.current_view, id_of(log));
  EXPECT_EQ(workspace.tree.tiles.get_pane(tile_of(workspace, id_of(log)))->title, "Log");
  EXPECT_TRUE(world().is_alive(entity(workspace, id_of(log))));
}

TEST_F(Workspace, ASplitOfThreeLeavesGivesThreeOneTabContainersWithEqualShares) {
  const std::vector<ViewerLayout> leaves{declare_viewport(), declare_viewport(), declare<TestLog>()};
  const ViewerWorkspace workspace = build(ViewerLayout(ws::Horizontal{leaves}));
  const tiles::Container& root = container(workspace, *workspace.tree.root_tile());
  ASSERT_NE(root.as_linear(), nullptr);
  EXPECT_EQ(root.as_linear()->direction, tiles::LinearDirection::Horizontal);
  EXPECT_TRUE(root.as_linear()->shares.empty()) << "every child takes share 1";
  ASSERT_EQ(root.num_children(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const tiles::Container& tabs = container(workspace, root.children()[i]);
    ASSERT_NE(tabs.as_tabs(), nullptr);
    EXPECT_EQ(tabs.children(), std::vector{tile_of(workspace, id_of(leaves[i]))});
  }
  EXPECT_EQ(workspace.tree.tiles.get_pane(tile_of(workspace, id_of(leaves[1])))->title, "Viewport #1");
}

TEST_F(Workspace, AnEmptyTabsNodeGivesAnEmptyTabContainer) {
  const ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{}));
  EXPECT_TRUE(container(workspace, *workspace.tree.root_tile()).is_empty());
  EXPECT_FALSE(workspace.state.current_view);
}

TEST_F(Workspace, ADuplicateIdFailsAndTakesBackEveryEntity) {
  ws::ViewLeaf first = *declare<Recording>().leaf(), second = *declare<TestLog>().leaf();
  first.id = second.id = ViewId(7);
  const std::size_t entities = world().entity_count();
  const auto built = ViewerWorkspace::from_layout(
      ViewerLayout(ws::Vertical{{ViewerLayout(first), declare<TestLog>(), ViewerLayout(second)}}), world());
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message(), "ViewId `7` occurs more than once in the layout");
  EXPECT_EQ(built.error().debug_text(), "DuplicateViewId(ViewId(7))");
  EXPECT_EQ(world().entity_count(), entities) << "the first leaf's entity is gone";
}

TEST_F(Workspace, AHiddenLeafIsNeverTheCurrentView) {
  ws::ViewLeaf hidden = *declare<Recording>().leaf();
  hidden.components.insert(ViewVisibility{false});
  const ViewerLayout shown = declare<TestLog>();
  const ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{ViewerLayout(hidden), shown}}));
  EXPECT_FALSE(workspace.tree.tiles.is_visible(tile_of(workspace, hidden.id)));
  EXPECT_EQ(workspace.state.current_view, id_of(shown));

  ws::ViewLeaf alone = *declare<Recording>().leaf();
  alone.components.insert(ViewVisibility{false});
  EXPECT_FALSE(build(ViewerLayout(alone)).state.current_view) << "no visible leaf: no current view";
}

TEST_F(Workspace, DespawnEntitiesTakesEveryBoundEntity) {
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{declare_viewport(), declare<TestLog>()}}));
  const std::size_t entities = world().entity_count();
  workspace.despawn_entities(world());
  EXPECT_EQ(world().entity_count(), entities - 2);
}

TEST_F(Workspace, TreeQueriesLookDepthFirstInChildOrder) {
  const ViewerLayout first = declare<TestLog>(), second = declare_viewport();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{ViewerLayout(ws::Vertical{{first}}), second}}));
  const tiles::TileId root = *workspace.tree.root_tile();
  workspace.tree.tiles.set_active_tab(root, tile_of(workspace, id_of(second)));
  EXPECT_EQ(ws::first_view_in_tile(workspace.tree.tiles, root), id_of(first)) << "not the active tab first";
  EXPECT_FALSE(ws::first_view_in_tile(workspace.tree.tiles, tiles::TileId{999}));
  const tiles::TileId viewport = tile_of(workspace, id_of(second));
  EXPECT_TRUE(ws::is_last_viewport(workspace.tree.tiles, workspace.state.bindings, world(), viewport));
  EXPECT_FALSE(ws::is_last_viewport(workspace.tree.tiles, workspace.state.bindings, world(), root));
}

class Commands : public Workspace {
 protected:
  void run(ViewerWorkspace& workspace, ViewerCommand command) {
    workspace.queue(std::move(command));
    workspace.apply_commands(world());
  }
};

TEST_F(Commands, ShowOfALiveViewOnlyRevealsIt) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{log, scenes}}));
  const tiles::TileId tile = tile_of(workspace, id_of(scenes));
  ASSERT_TRUE(workspace.set_visible(id_of(scenes), false, world()));
  const std::size_t tiles_before = workspace.tree.tiles.size(), entities = world().entity_count();
  run(workspace, {ViewerCommand::Show{scenes}});
  EXPECT_TRUE(workspace.tree.tiles.is_visible(tile));
  EXPECT_EQ(tile_of(workspace, id_of(scenes)), tile);
  EXPECT_EQ(workspace.state.current_view, id_of(log)) << "the current view stays";
  EXPECT_EQ(workspace.tree.tiles.size(), tiles_before);
  EXPECT_EQ(world().entity_count(), entities);
}

TEST_F(Commands, ShowAtTabsOfAnotherViewMovesALivePaneThere) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Horizontal{{log, scenes}}));
  const tiles::TileId tile = tile_of(workspace, id_of(scenes));
  const tiles::TileId log_tabs = parent(workspace, tile_of(workspace, id_of(log)));
  run(workspace, {ViewerCommand::ShowAt{DockTarget{DockTarget::TabsContaining{id_of(log)}}, scenes}});
  EXPECT_EQ(tile_of(workspace, id_of(scenes)), tile) << "the same pane";
  EXPECT_EQ(parent(workspace, tile), log_tabs);
  EXPECT_EQ(container(workspace, log_tabs).as_tabs()->active, tile);
  EXPECT_EQ(workspace.state.current_view, id_of(scenes));
}

TEST_F(Commands, ShowingAViewWhoseEntityDiedMakesItAnew) {
  const ViewerLayout log = declare<TestLog>(), scenes = declare<Recording>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{log, scenes}}));
  const ecs::Entity dead = entity(workspace, id_of(scenes));
  const tiles::TileId old_tile = tile_of(workspace, id_of(scenes));
  world().despawn(dead);
  run(workspace, {ViewerCommand::Show{scenes}});
  EXPECT_NE(tile_of(workspace, id_of(scenes)), old_tile);
  EXPECT_FALSE(workspace.tree.tiles.contains(old_tile));
  EXPECT_TRUE(world().is_alive(entity(workspace, id_of(scenes))));
  EXPECT_EQ(workspace.tree.tiles.get_pane(tile_of(workspace, id_of(scenes)))->title, "Scenes") << "its title freed first";
  tarven_log_testing::LogCapture capture;
  run(workspace, {ViewerCommand::SetVisible{ViewId(424242), false}});
  EXPECT_EQ(capture.text(), "velkora_editor::log|warning|ViewId `424242` is not live\n");
  const std::size_t entities = world().entity_count();
  workspace.apply_commands(world());
  EXPECT_EQ(world().entity_count(), entities) << "no commands, no change";
}

TEST_F(Commands, ShowAtAnUnavailableTargetLogsAndSpawnsNothing) {
  ViewerWorkspace workspace = build(declare<TestLog>());
  tarven_log_testing::LogCapture log;
  const std::size_t entities = world().entity_count();
  run(workspace, {ViewerCommand::ShowAt{DockTarget{DockTarget::TabsContaining{ViewId(9)}}, declare<Recording>()}});
  EXPECT_EQ(log.text(),
            "velkora_editor::log|error|failed to show View: dock target `TabsContaining(ViewId(9))` is not available\n");
  EXPECT_EQ(world().entity_count(), entities);
}

TEST_F(Commands, SiblingPlacementAsATable) {
  struct Case {
    const char* name;
    std::function<ViewerLayout(const ViewerLayout& sibling)> layout;
    tiles::Rect sibling_tabs_rect;
    std::function<void(Commands&, const ViewerWorkspace&, tiles::TileId sibling_tabs, tiles::TileId new_tabs)> check;
  };
  const Case cases[] = {
      {"inside a horizontal split, with the same share",
       [](const ViewerLayout& s) { return ViewerLayout(ws::Horizontal{{s, declare<TestLog>()}}); },
       {{0, 0}, {400, 600}},
       [](Commands& t, const ViewerWorkspace& w, tiles::TileId p, tiles::TileId n) {
         const tiles::Linear& split = *t.container(w, *w.tree.root_tile()).as_linear();
         ASSERT_EQ(split.children.size(), 3u);
         EXPECT_EQ(split.children[0], p);
         EXPECT_EQ(split.children[1], n) << "right after the sibling's tabs";
         EXPECT_EQ(split.share(n), 2.5f);
       }},
      {"on a wide root, a new horizontal split", [](const ViewerLayout& s) { return s; }, {{0, 0}, {800, 400}},
       [](Commands& t, const ViewerWorkspace& w, tiles::TileId p, tiles::TileId n) {
         const tiles::Linear& split = *t.container(w, *w.tree.root_tile()).as_linear();
         EXPECT_EQ(split.direction, tiles::LinearDirection::Horizontal);
         EXPECT_EQ(split.children, (std::vector{p, n}));
       }},
      {"on a tall root, a new vertical split", [](const ViewerLayout& s) { return s; }, {{0, 0}, {300, 400}},
       [](Commands& t, const ViewerWorkspace& w, tiles::TileId, tiles::TileId) {
         EXPECT_EQ(t.container(w, *w.tree.root_tile()).as_linear()->direction, tiles::LinearDirection::Vertical);
       }},
      {"inside tabs, the split takes the sibling's tab",
       [](const ViewerLayout& s) { return ViewerLayout(ws::Tabs{{declare<TestLog>(), ViewerLayout(ws::Tabs{{s}})}}); },
       {{0, 0}, {800, 400}},
       [](Commands& t, const ViewerWorkspace& w, tiles::TileId p, tiles::TileId n) {
         const tiles::TileId split = t.parent(w, n);
         EXPECT_EQ(t.container(w, split).children(), (std::vector{p, n}));
         const tiles::Container& root = t.container(w, *w.tree.root_tile());
         ASSERT_EQ(root.num_children(), 2u);
         EXPECT_EQ(root.children()[1], split) << "listed where the sibling's tabs were";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewerLayout sibling = declare_viewport(), added = declare_viewport();
    ViewerWorkspace workspace = build(c.layout(sibling));
    const tiles::TileId p = parent(workspace, tile_of(workspace, id_of(sibling)));
    workspace.tree.tiles.set_rect(p, c.sibling_tabs_rect);
    if (const auto g = workspace.tree.tiles.parent_of(p))
      if (tiles::Linear* linear = workspace.tree.tiles.get_container(*g)->as_linear()) linear->shares[p] = 2.5f;
    run(workspace, {ViewerCommand::ShowAt{DockTarget{DockTarget::SiblingOf{id_of(sibling)}}, added}});
    ASSERT_TRUE(workspace.state.tile_index.contains(id_of(added)));
    const tiles::TileId n = parent(workspace, tile_of(workspace, id_of(added)));
    EXPECT_EQ(container(workspace, n).children(), std::vector{tile_of(workspace, id_of(added))});
    EXPECT_EQ(workspace.state.current_view, id_of(added));
    c.check(*this, workspace, p, n);
  }
}

TEST_F(Commands, AutoGoesBesideTheLargestViewOfItsKindAndTiesToTheSmallerId) {
  const ViewerLayout older = declare_viewport(), newer = declare_viewport();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Vertical{{newer, older}}));
  for (const ViewerLayout* each : {&older, &newer})
    workspace.tree.tiles.set_rect(parent(workspace, tile_of(workspace, id_of(*each))), {{0, 0}, {400, 300}});
  const ViewerLayout added = declare_viewport();
  run(workspace, {ViewerCommand::ShowAt{DockTarget{DockTarget::Auto{}}, added}});
  const tiles::Linear& split = *container(workspace, *workspace.tree.root_tile()).as_linear();
  const tiles::TileId older_tabs = parent(workspace, tile_of(workspace, id_of(older)));
  ASSERT_EQ(split.children.size(), 3u);
  EXPECT_EQ(split.children[2], parent(workspace, tile_of(workspace, id_of(added)))) << "after the older one's tabs";
  EXPECT_EQ(split.children[1], older_tabs);

  // No visible view of the kind: as Show, into the current tabs.
  ViewerWorkspace logs = build(declare<TestLog>());
  const ViewerLayout scenes = declare<Recording>();
  run(logs, {ViewerCommand::ShowAt{DockTarget{DockTarget::Auto{}}, scenes}});
  EXPECT_EQ(parent(logs, tile_of(logs, id_of(scenes))), *logs.tree.root_tile());
}

TEST_F(Commands, ClosingTheOnlyViewportIsRefused) {
  const ViewerLayout viewport = declare_viewport(), log = declare<TestLog>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{viewport, log}}));
  tarven_log_testing::LogCapture capture;
  run(workspace, {ViewerCommand::Close{id_of(viewport)}});
  EXPECT_EQ(capture.text(), fmt::format("velkora_editor::log|warning|ViewId `{}` is not live\n", id_of(viewport)));
  EXPECT_TRUE(world().is_alive(entity(workspace, id_of(viewport))));
  EXPECT_TRUE(workspace.state.tile_index.contains(id_of(viewport)));

  run(workspace, {ViewerCommand::Close{id_of(log)}});
  EXPECT_FALSE(workspace.state.tile_index.contains(id_of(log)));
  EXPECT_FALSE(workspace.state.bindings.at(id_of(log))) << "the binding stays, unbound";
  EXPECT_FALSE(workspace.state.titles.find("Log")->holder);
}

TEST_F(Commands, HidingThenRevealingKeepsTileAndTitleAndStripsTheMarkers) {
  const ViewerLayout scenes = declare<Recording>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{{declare<TestLog>(), scenes}}));
  const ecs::Entity e = entity(workspace, id_of(scenes));
  world().insert(e, ViewActive{});
  world().insert(e, ViewHovered{});
  world().insert(e, ViewInputOwner{});
  const tiles::TileId tile = tile_of(workspace, id_of(scenes));
  run(workspace, {ViewerCommand::SetVisible{id_of(scenes), false}});
  EXPECT_FALSE(workspace.tree.tiles.is_visible(tile));
  EXPECT_EQ(*world().get<ViewVisibility>(e), ViewVisibility{false});
  EXPECT_FALSE(world().has<ViewActive>(e) || world().has<ViewHovered>(e) || world().has<ViewInputOwner>(e));
  run(workspace, {ViewerCommand::SetVisible{id_of(scenes), true}});
  EXPECT_TRUE(workspace.tree.tiles.is_visible(tile));
  EXPECT_EQ(tile_of(workspace, id_of(scenes)), tile);
  EXPECT_EQ(workspace.tree.tiles.get_pane(tile)->title, "Scenes");
  EXPECT_EQ(*world().get<ViewVisibility>(e), ViewVisibility{true});
}

TEST_F(Commands, SelectHidesTheTitlesItIncludesAndDoesNotExclude) {
  const std::vector<ViewerLayout> views{titled("Camera"), titled("Camera"), titled("Camera top"), titled("Log")};
  ViewerWorkspace workspace = build(ViewerLayout(ws::Tabs{views}));
  const auto selection = ws::ViewTitleSelection::from_patterns(std::vector<std::string>{"Camera.*"}, {"Camera #1"});
  ASSERT_TRUE(selection);
  run(workspace, {ViewerCommand::Select{*selection, ws::SelectionAction::Hide}});
  const auto visible = [&](const ViewerLayout& v) { return workspace.tree.tiles.is_visible(tile_of(workspace, id_of(v))); };
  EXPECT_FALSE(visible(views[0]));
  EXPECT_TRUE(visible(views[1])) << "Camera #1 is excluded";
  EXPECT_FALSE(visible(views[2]));
  EXPECT_TRUE(visible(views[3]));

  run(workspace, {ViewerCommand::Close{id_of(views[3])}});
  const auto every = ws::ViewTitleSelection::from_patterns(std::nullopt, {});
  run(workspace, {ViewerCommand::Select{*every, ws::SelectionAction::Reveal}});
  EXPECT_TRUE(visible(views[0]) && visible(views[2]));
  EXPECT_FALSE(workspace.state.tile_index.contains(id_of(views[3])));
}

TEST(ViewTitleSelection, ExactMatchesOnlyThatTitle) {
  const auto dotted = ws::ViewTitleSelection::exact("a.b");
  EXPECT_TRUE(dotted.selects("a.b"));
  EXPECT_FALSE(dotted.selects("axb"));
  EXPECT_FALSE(dotted.selects("a.b c")) << "whole titles only";
  const auto brackets = ws::ViewTitleSelection::exact("[x](1)|y");
  EXPECT_TRUE(brackets.selects("[x](1)|y"));
  EXPECT_FALSE(brackets.selects("y"));
  const auto broken = ws::ViewTitleSelection::from_patterns(std::vector<std::string>{"("}, {});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "a pattern of the selection does not compile: (");
}

TEST_F(Commands, AShowWithNoTabsAnywhereMakesANewRootAndClosesWhatTheOldOneHeld) {
  const ViewerLayout buried = declare<TestLog>();
  ViewerWorkspace workspace = build(ViewerLayout(ws::Horizontal{{buried}}));
  // The buried view's tabs give way: its pane now sits straight in the split.
  const tiles::TileId pane = tile_of(workspace, id_of(buried));
  const tiles::TileId root = *workspace.tree.root_tile();
  const tiles::TileId tabs = parent(workspace, pane);
  workspace.tree.tiles.get_container(root)->replace_child(tabs, pane);
  workspace.tree.tiles.remove(tabs);
  const ecs::Entity old_entity = entity(workspace, id_of(buried));
  const ViewerLayout shown = declare<Recording>();
  run(workspace, {ViewerCommand::Show{shown}});
  const tiles::Container& new_root = container(workspace, *workspace.tree.root_tile());
  EXPECT_EQ(new_root.children(), std::vector{tile_of(workspace, id_of(shown))});
  EXPECT_FALSE(world().is_alive(old_entity));
  EXPECT_FALSE(workspace.state.tile_index.contains(id_of(buried)));
}

TEST_F(Commands, AddToTabsNeedsATabContainer) {
  ViewerWorkspace workspace = build(ViewerLayout(ws::Horizontal{{declare<TestLog>(), declare_viewport()}}));
  tarven_log_testing::LogCapture capture;
  run(workspace, {ViewerCommand::AddToTabs{*workspace.tree.root_tile(), declare<Recording>()}});
  EXPECT_EQ(capture.text(),
            "velkora_editor::log|error|failed to add View to Tabs: dock target `CurrentTabs` is not available\n");
  run(workspace, {ViewerCommand::AddToTabs{*workspace.tree.root_tile(), ViewerLayout(ws::Tabs{})}});
  EXPECT_NE(capture.text().find("failed to add View to Tabs: expected a ViewerLayout View leaf"), std::string::npos);
}

}  // namespace velkora_editor_test
