// The tree's selection events in an app with spawned worlds: the highlight flags of the
// meshes they concern and the selection panel's list.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "support/tree_robot.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

namespace af = app_framework;
using render_toolkit::scene_selection::ScenePickSelection;
using render_toolkit::scene_selection::VisualEntityIndex;
using selection_info::SelectionEntry;
using selection_info::SelectionState;

/// (scene, geometry) of every highlighted mesh; set from the meshes' own index, not from
/// the scene tables the system walks.
using Highlighted = std::set<std::pair<af::ecs::Entity, std::size_t>>;

// Spawns the tree robot in two worlds, sends scene tree selection events and compares two
// outcomes: which meshes carry the highlight flag, and which entries the selection panel lists. A
// test seeds the list, sends a select or deselect and then reads both. Sending writes one message
// and runs one update, so the effects are in place when it returns. Expected highlights are built
// from the scenes of the last spawn, because a selection applies to the same geometry index in
// both worlds.
struct TreeSyncApp : tarvenapp_testing::SpawnApp {
  TreeSyncApp() {
    app.add_plugins(selection_info::SelectionInfoPlugin{});
    app.add_plugins(SceneTreePlugin{});
    io::vsd::SceneLoadingSettings two_worlds;
    // The settings already hold one instance; a copy of it gives the second world that the
    // highlight checks count on.
    two_worlds.instances.push_back(two_worlds.instances.front());
    spawn(tarvenapp_test::tree_robot_model(), two_worlds);
    app.update();
  }
  void send(SceneTreeSelectionEvent event) {
    world().resource<af::ecs::Messages<SceneTreeSelectionEvent>>().write(event);
    app.update();
  }
  Highlighted highlighted() {
    Highlighted out;
    af::ecs::query<std::tuple<VisualEntityIndex, ScenePickSelection>>(world()).for_each(
        [&](const VisualEntityIndex& index, const ScenePickSelection& flag) {
          if (flag.selected) out.emplace(index.scene, index.geometry);
        });
    return out;
  }
  // Crosses the geometry indices with the spawned scenes: {1, 2} in two scenes gives four pairs.
  Highlighted in_both_worlds(std::initializer_list<std::size_t> geometries) {
    Highlighted out;
    for (const af::ecs::Entity scene : last_spawn().scenes)
      for (const std::size_t g : geometries) out.emplace(scene, g);
    return out;
  }
  // Handed out by reference so that a test can seed or extend the list in place between events.
  std::vector<SelectionEntry>& entries() { return world().resource<SelectionState>().entries; }
};

TEST(SceneTreeSync, ALinkHighlightsItsOwnMeshesInEveryWorldAndBecomesTheListedEntry) {
  TreeSyncApp app;
  ASSERT_EQ(app.last_spawn().scenes.size(), 2u);
  // A geometry entry is listed beforehand, so the select has to replace the list, not append to
  // it.
  app.entries() = {SelectionEntry::geom(4)};
  app.send(SceneTreeSelectionEvent::select(SceneTreeNode::link(0)));
  EXPECT_EQ(app.highlighted(), app.in_both_worlds({1, 2})) << "base_box and marker, not the child link's";
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::link(0)});
  app.send(SceneTreeSelectionEvent::deselect(SceneTreeNode::link(0)));
  EXPECT_EQ(app.highlighted(), Highlighted{});
  EXPECT_EQ(app.entries(), std::vector<SelectionEntry>{});
}

TEST(SceneTreeSync, AJointHighlightsItsLinksMeshesAndLeavesTheListAlone) {
  TreeSyncApp app;
  // This entry is unrelated to the joint and must outlast its selection, while the highlight still
  // moves to geometry 3.
  app.entries() = {SelectionEntry::link(0)};
  app.send(SceneTreeSelectionEvent::select(SceneTreeNode::joint(0)));
  EXPECT_EQ(app.highlighted(), app.in_both_worlds({3})) << "arm/elbow moves arm/upper";
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::link(0)});
}

TEST(SceneTreeSync, AGeometryReplacesTheListAndItsDeselectRemovesOnlyEqualEntries) {
  TreeSyncApp app;
  // Both entries carry index 3 but are of other kinds than the selected geometry, and selecting it
  // still drops them.
  app.entries() = {SelectionEntry::link(3), SelectionEntry::mesh(3, {})};
  app.send(SceneTreeSelectionEvent::select(SceneTreeNode::geom(3)));
  EXPECT_EQ(app.highlighted(), app.in_both_worlds({3}));
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::geom(3)});
  // The list is now geometry 3 and link 3. Deselecting the geometry takes out the first only,
  // since an equal index with a different kind is not an equal entry.
  app.entries().push_back(SelectionEntry::link(3));
  app.send(SceneTreeSelectionEvent::deselect(SceneTreeNode::geom(3)));
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::link(3)});
}

TEST(SceneTreeSync, IndicesBeyondTheScenesTablesChangeNoFlag) {
  TreeSyncApp app;
  // Index 40 is tried for links, joints and geometries, and an index past the end must be skipped
  // without a highlight.
  for (const SceneTreeNode node : {SceneTreeNode::link(40), SceneTreeNode::joint(40), SceneTreeNode::geom(40)})
    app.send(SceneTreeSelectionEvent::select(node));
  EXPECT_EQ(app.highlighted(), Highlighted{});
}

TEST(SceneTreeSync, WithoutAModelNothingChanges) {
  TreeSyncApp app;
  // The model goes away after the spawn, so the update meets an event it cannot resolve. With a
  // model the same event would highlight geometry 3 and list it.
  app.world().resource<tarvensim::TarvenSim>().model.reset();
  app.send(SceneTreeSelectionEvent::select(SceneTreeNode::geom(3)));
  EXPECT_EQ(app.highlighted(), Highlighted{});
  EXPECT_EQ(app.entries(), std::vector<SelectionEntry>{});
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
