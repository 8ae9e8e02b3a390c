// The "Scene Hierarchy" panel drawn over the tree fixture under the headless GUI: what its
// tree shows for each switch, and what clicks on its rows select.

#include "tarvenapp/ui/scene_tree/scene_tree_inspector.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/keyboard.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "support/tree_robot.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "support/view_gui.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_plugin.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"
#include "tarvenapp/ui/scene_tree/tree_labels.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

namespace af = app_framework;
using velkora_editor::style::glyph_text;
using velkora_editor_testing::item_id;

/// No model, the tree fixture in the simulator, or the fixture spawned as one world.
enum class Scene { None, Loaded, Spawned };

// Hosts the inspector in a headless window with the selection and scene tree plug-ins. A test sets
// switches on the shared SceneTreeViewState, draws a frame, then reads the shown text, the events
// sent or the selection. Clicks need an ImGui id, which the helpers rebuild from the tree's nested
// scopes.
struct TreePanel : tarvenapp_test::ViewGui<SceneTreeInspector> {
  explicit TreePanel(Scene scene = Scene::Loaded)
      : ViewGui([scene](af::app::App& app) {
          app.add_plugins(selection_info::SelectionInfoPlugin{});
          app.add_plugins(SceneTreePlugin{});
          // Loaded and None both insert a simulator and stop here, and None's has no model.
          // Spawned goes through the spawn command instead, which gives the world the mesh
          // entities that highlighted looks for.
          if (scene != Scene::Spawned) {
            app.insert_resource(scene == Scene::Loaded ? tarvenapp_test::sim_of(tarvenapp_test::tree_robot_model())
                                                       : tarvensim::TarvenSim{});
            return;
          }
          tarvenapp_testing::add_spawn_resources(app);
          af::ecs::CommandQueue queue;
          af::ecs::Commands commands(app.world(), queue);
          commands.queue(command::SpawnSceneFromModel{
              std::nullopt, std::nullopt,
              std::make_shared<tarvensim_core::model::Model>(tarvenapp_test::tree_robot_model())});
          // The command has only been queued so far. Applying the queue spawns the scene before
          // the panel is used.
          queue.apply(app.world());
        }) {}

  SceneTreeViewState& state() { return gui.app.world().resource<SceneTreeViewState>(); }
  /// The switches, then a frame drawn with them.
  void show(bool unique_name, bool geometries, bool joints, bool low_level = false) {
    SceneTreeViewState& s = state();
    // Opens the nested links too, since a collapsed link hides its child links and their rows.
    s.expand_all = true;
    s.unique_name = unique_name;
    s.geometries = geometries;
    s.joints = joints;
    s.low_level = low_level;
    frame();
  }
  std::size_t count(const std::string& part) const {
    std::size_t n = 0;
    // Searches the whole text of the last frame and moves on one character after each match. The
    // result is a number of occurrences, not of lines.
    for (std::size_t at = shown->find(part); at != std::string::npos; at = shown->find(part, at + 1)) ++n;
    return n;
  }
  // Returns the events the message buffer still holds, not the full history. Older ones drop out
  // as frames pass, so read this soon after the click in question.
  std::vector<SceneTreeSelectionEvent> sent() {
    std::vector<SceneTreeSelectionEvent> out;
    for (const auto* event : gui.app.world().resource<af::ecs::Messages<SceneTreeSelectionEvent>>().all())
      out.push_back(*event);
    return out;
  }

  ImGuiWindow& tree_frame() { return *window("Panel/scene_tree_frame", true); }
  /// The id scope of link 0's open body, as ImGui hashes it.
  ImGuiID base_body() { return item_id(tree_frame().ID, "link_0"); }
  /// The selectable of one of link 0's geometry rows ("🔶Geom-{g}", node (2, g)).
  ImGuiID base_geometry_row(int g) {
    // Each scope's id is hashed with the enclosing one as its seed: link body, then kind, then
    // index, then the row's label. A changed step or label gives another id, and row would no
    // longer find the item.
    const ImGuiID kind = item_id(base_body(), static_cast<int>(SceneTreeNodeKind::Geom));
    return item_id(item_id(kind, g), glyph_text(fmt::format("🔶Geom-{}", g)).c_str());
  }
  /// The id scope of an open link body: the tree pushes "{prefix}{link}" under the
  /// parent's scope (the high tree's "link_", the low tree's "low_link_").
  ImGuiID body(const char* prefix, std::optional<std::uint64_t> link, auto parent_of) {
    // The recursion ends at the frame's own id when there is no parent. Otherwise the parent's
    // scope is built first: a link 1 under a root link 0 hashes "link_0" in the frame and then
    // "link_1" in that result.
    if (!link) return tree_frame().ID;
    return item_id(body(prefix, parent_of(*link), parent_of), fmt::format("{}{}", prefix, *link).c_str());
  }
  ImGuiID high_body(std::optional<std::uint64_t> link) {
    const auto& links = tarvensim_hl::model::SceneTreeViewer(model()).apparent().links;
    return body("link_", link, [&](std::uint64_t l) { return links[l].parent; });
  }
  ImGuiID low_body(std::optional<std::uint64_t> link) {
    const auto& links = model().store().get<tarvensim_core::model::scene::LowPhyScene>().links;
    return body("low_link_", link, [&](std::uint64_t l) { return links[l].parent; });
  }
  /// The geometries whose meshes are highlighted, from the meshes' own index.
  std::set<std::size_t> highlighted() {
    // A set, so a geometry drawn by more than one mesh entity counts once.
    std::set<std::size_t> out;
    af::ecs::query<std::tuple<render_toolkit::scene_selection::VisualEntityIndex,
                              render_toolkit::scene_selection::ScenePickSelection>>(gui.app.world())
        .for_each([&](const auto& index, const auto& flag) {
          if (flag.selected) out.insert(index.geometry);
        });
    return out;
  }
  // Dereferences the simulator's model, so it needs a Loaded or Spawned panel.
  const tarvensim_core::model::Model& model() { return *gui.app.world().resource<tarvensim::TarvenSim>().model; }
  ImVec2 row(ImGuiID id) {
    const ImGuiWindow& area = tree_frame();
    // Looks for the item along the vertical line through the frame's middle, so the point found
    // lies on the row's text or body and not on a tree arrow at its left.
    const auto at = find_item(area, area.Pos.x + area.Size.x / 2, id);
    EXPECT_TRUE(at) << "row not found";
    // A missing row has already failed the expectation; the corner point lets the test run on
    // instead of reading an empty optional.
    return at.value_or(ImVec2(0, 0));
  }
  /// Whether the tree's draw list paints the selected-row colour within a line of `y`.
  bool painted_selected_near(float y) {
    // The style colour and frame height below come from ImGui's current context, so this panel's
    // GUI is made current first.
    velkora_editor_testing::current_gui(gui);
    // ImGui fills a selected row that is not hovered with this colour, so the pointer must be off
    // the row when this is called.
    const ImU32 selected = ImGui::GetColorU32(ImGuiCol_Header);
    for (const ImDrawVert& v : tree_frame().DrawList->VtxBuffer)
      if (v.col == selected && std::abs(v.pos.y - y) < ImGui::GetFrameHeight()) return true;
    return false;
  }
  // Shift is sent as a keyboard message and a frame is drawn, so the key state is up to date
  // before the next click. It stays held until a release is sent.
  void hold_shift(bool held) {
    gui.app.world().resource<af::ecs::Messages<af::input::KeyboardInput>>().write(
        {af::input::KeyCode::ShiftLeft, {}, held ? af::input::ButtonState::Pressed : af::input::ButtonState::Released,
         gui.window});
    frame();
  }
};

TEST(SceneTreePanel, WithoutAModelSaysSo) {
  TreePanel panel(Scene::None);
  EXPECT_TRUE(panel.shows("No scene loaded"));
  EXPECT_FALSE(panel.shows("Low Level"));
}

TEST(SceneTreePanel, UniqueNameChoosesFullOrLastSegmentNames) {
  TreePanel panel;
  // With unique_name off, a link shows the last segment of its path, so robot/base becomes base,
  // and joints show their index. With it on, joint 0 becomes elbow and the unnamed link changes
  // from Link-2 to Link_2.
  panel.show(false, false, true);
  EXPECT_TRUE(panel.shows(glyph_text("🔷 base"))) << *panel.shown;
  EXPECT_FALSE(panel.shows("robot/base"));
  EXPECT_TRUE(panel.shows(glyph_text("🔗Joint-0"))) << "a named joint keeps its index name";
  EXPECT_TRUE(panel.shows(glyph_text("🔹 Link-2"))) << "the unnamed tip";
  panel.show(true, false, true);
  EXPECT_TRUE(panel.shows(glyph_text("🔷 robot/base")));
  EXPECT_TRUE(panel.shows(glyph_text("🔗elbow")));
  EXPECT_TRUE(panel.shows(glyph_text("🔹 Link_2")));
}

TEST(SceneTreePanel, RowSwitchesRemoveOnlyTheirOwnRows) {
  TreePanel panel;
  panel.show(false, false, false);
  for (const char* link : {"🔷 base", "🔷 upper", "🔹 Link-2"}) EXPECT_TRUE(panel.shows(glyph_text(link))) << link;
  EXPECT_EQ(panel.count("Joint-") + panel.count("Geom-"), 0u) << "open links show only their child links";
  panel.show(false, false, true);
  EXPECT_EQ(panel.count("Joint-"), 2u) << "the base has no joint range, so no joint row";
  panel.show(false, true, false);
  // The counts window lists five geometries for this fixture. The floor is the fifth and belongs
  // to no link, so the tree has no row for it.
  EXPECT_EQ(panel.count("Geom-"), 4u) << "the links' own geometries, not the world's floor";
  EXPECT_EQ(panel.count("Joint-"), 0u);
}

TEST(SceneTreePanel, LowLevelTreeShowsThePhysicsScenesLinksJointsAndColliders) {
  TreePanel panel;
  panel.show(false, true, true, true);
  const auto& scene = panel.gui.app.world().resource<tarvensim::TarvenSim>().model->store().get<
      tarvensim_core::model::scene::LowPhyScene>();
  // The expected link and collider labels are built from the scene's own lists, so each element is
  // looked for without repeating the fixture's sizes here.
  for (std::uint64_t link = 0; link < scene.links.size(); ++link) {
    EXPECT_TRUE(panel.shows(low_link_label(link)));
    for (const std::uint64_t c : scene.links[link].colliders)
      EXPECT_TRUE(panel.shows(collider_label(scene.colliders[c].shape, c))) << c;
  }
  // The low-level scene numbers the free base's translation and rotation as joints 0 and 1, so the
  // elbow, joint 0 in the high tree, is Hinge-2 here.
  for (const char* joint : {"T3-0", "R3-1", "Hinge-2", "Slide-3"}) EXPECT_TRUE(panel.shows(joint)) << joint;
}

TEST(SceneTreePanel, CountsWindowShowsFiveHighOrThreeLowLevelLines) {
  TreePanel panel;
  panel.state().show_counts = true;
  panel.frame();
  const ImGuiWindow* counts = panel.window("Counts");
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->Size.x, 150.0f);
  for (const char* line : {"Bodies: 1", "Links: 3", "FloatingBases: 1", "Joints: 2", "Geometries: 5"})
    EXPECT_TRUE(panel.shows(line)) << line << " in\n" << *panel.shown;
  panel.state().low_level = true;
  panel.frame();
  // "Bodies" has no low-level line, so its absence shows that the window replaced its lines and
  // did not add to them.
  EXPECT_FALSE(panel.shows("Bodies: "));
  // The world link 0 and the free base's two links (translation, rotation) are counted.
  for (const char* line : {"Links: 5", "Joints: 4", "Colliders: 4"}) EXPECT_TRUE(panel.shows(line)) << line;
}

TEST(SceneTreePanel, AClickOnAGeometryRowSelectsItAndItIsDrawnSelectedNextFrame) {
  TreePanel panel;
  panel.show(false, true, false);
  const ImVec2 at = panel.row(panel.base_geometry_row(1));
  // A reading before the click, so the later match cannot come from something else already painted
  // in that colour near the row.
  EXPECT_FALSE(panel.painted_selected_near(at.y));
  panel.gui.click(at);
  EXPECT_EQ(panel.sent(), std::vector{SceneTreeSelectionEvent::select(SceneTreeNode::geom(1))});
  // Moves the pointer off the row, since a hovered row is painted in the hover colour and the
  // check below would miss it.
  panel.gui.move_to(ImVec2(600, 450));
  EXPECT_TRUE(panel.painted_selected_near(at.y));
  // The click has also reached SelectionState, the separate list behind the selection panel, and
  // not just the tree's own selection.
  EXPECT_EQ(panel.gui.app.world().resource<selection_info::SelectionState>().entries,
            std::vector{selection_info::SelectionEntry::geom(1)});
}

TEST(SceneTreePanel, AShiftClickAddsToTheSelectionAndAPlainClickReplacesIt) {
  TreePanel panel;
  panel.show(false, true, false);
  // Both points are looked up before the first click and reused, as selecting a row does not move
  // the rows.
  const ImVec2 first = panel.row(panel.base_geometry_row(1)), second = panel.row(panel.base_geometry_row(2));
  panel.gui.click(first);
  panel.hold_shift(true);
  panel.gui.click(second);
  // Looks at the newest event alone, because the select from the first click may still be in the
  // buffer.
  EXPECT_EQ(panel.sent().back(), SceneTreeSelectionEvent::select(SceneTreeNode::geom(2)));
  EXPECT_EQ(panel.state().selection.size(), 2u);
  panel.hold_shift(false);
  panel.gui.click(first);
  // Geometry 1 was already selected, yet the plain click deselects 2 and then sends a select for 1
  // again. The exact list also shows that the two earlier selects have left the buffer.
  EXPECT_EQ(panel.sent(), (std::vector{SceneTreeSelectionEvent::deselect(SceneTreeNode::geom(2)),
                                       SceneTreeSelectionEvent::select(SceneTreeNode::geom(1))}));
}

/// A row of the high tree and the low tree's row of the same element.
struct SameElementCase {
  const char* name;
  // Functions rather than ids, because an id can be computed only from a live panel and each click
  // builds its own.
  std::function<ImGuiID(TreePanel&)> high_row, low_row;
  // Uses the low-level numbering, which differs from the high one: collider 2 is geometry 3, and
  // low joint 2 is joint 0.
  SceneTreeNode low_node;
  /// The geometries whose meshes both clicks highlight.
  std::set<std::size_t> lit;
};

// Prints the case's name when a test fails, as the two functions have no readable form.
void PrintTo(const SameElementCase& test, std::ostream* out) { *out << test.name; }

class LowLevelClick : public testing::TestWithParam<SameElementCase> {};

// Clicks the same element once in each tree and compares the results. The low tree must turn its
// own numbering into the high-level node before sending, or the events and highlights would
// differ.
TEST_P(LowLevelClick, HighlightsAndListsWhatTheHighLevelClickDoes) {
  const SameElementCase& test = GetParam();
  // What a click leaves: the events sent, the highlighted geometries, the selection
  // panel's list and the tree's own selection.
  const auto click = [](bool low_level, const std::function<ImGuiID(TreePanel&)>& row) {
    // Each click gets its own panel and world, so nothing the high-level click leaves behind can
    // help the low-level one pass.
    TreePanel panel(Scene::Spawned);
    // An earlier entry that neither click is about, so comparing the two lists also shows that
    // both clicks treat existing entries alike.
    panel.gui.app.world().resource<selection_info::SelectionState>().entries = {
        selection_info::SelectionEntry::geom(4)};
    panel.show(false, true, true, low_level);
    panel.gui.click(panel.row(row(panel)));
    // The events are copied before the extra frame, which may age them out of the buffer.
    // Highlights and lists are read after it, once the frame has had a chance to act on the
    // events.
    auto sent = panel.sent();
    panel.frame();
    const auto& listed = panel.gui.app.world().resource<selection_info::SelectionState>().entries;
    // The tuple stores copies, so the results outlive the panel, which is destroyed on return and
    // which listed refers into.
    return std::tuple{sent, panel.highlighted(), listed, panel.state().selection};
  };
  const auto [high_sent, high_lit, high_listed, high_tree] = click(false, test.high_row);
  const auto [low_sent, low_lit, low_listed, low_tree] = click(true, test.low_row);
  ASSERT_EQ(high_sent.size(), 1u);
  // Checked against fixed numbers before the two trees are compared, so two empty highlight sets
  // cannot pass as equal.
  EXPECT_EQ(high_lit, test.lit);
  EXPECT_EQ(low_sent, high_sent);
  EXPECT_EQ(low_lit, high_lit);
  EXPECT_EQ(low_listed, high_listed);
  EXPECT_TRUE(low_tree.contains(test.low_node)) << "the tree keeps its own row selected";
}

// ImGui hashes a label whole but shows only the part before "##", so "Capsule-2##low_collider_2"
// displays as Capsule-2 while its id stays distinct.
INSTANTIATE_TEST_SUITE_P(
    Rows, LowLevelClick,
    testing::Values(
        // arm/upper_geom: geometry 3, collider 2 of low link 3 (arm/upper).
        SameElementCase{"ACollider",
                        [](TreePanel& p) {
                          const ImGuiID kind = item_id(p.high_body(1), static_cast<int>(SceneTreeNodeKind::Geom));
                          return item_id(item_id(kind, 3), glyph_text("🔶Geom-3").c_str());
                        },
                        [](TreePanel& p) { return item_id(p.low_body(3), "Capsule-2##low_collider_2"); },
                        SceneTreeNode::geom(2),
                        {3}},
        // arm/elbow: joint 0, low joint 2; it moves arm/upper.
        SameElementCase{"AJoint",
                        [](TreePanel& p) {
                          // The joint's row lies in the body of link 1, the link it moves, and
                          // clicking it highlights that link's geometry 3.
                          const ImGuiID kind = item_id(p.high_body(1), static_cast<int>(SceneTreeNodeKind::Joint));
                          return item_id(item_id(kind, 0), glyph_text("🔗Joint-0").c_str());
                        },
                        [](TreePanel& p) { return item_id(p.low_body(3), "Hinge-2##low_joint_2"); },
                        SceneTreeNode::joint(2),
                        {3}},
        // robot/base: link 0 with base_box and marker; its second low link (the rotation)
        // is low link 2.
        SameElementCase{"TheFreeBasesSecondLowLink",
                        [](TreePanel& p) {
                          // A link's header belongs to its parent's scope, not to its own body.
                          // The base has no parent, so its header hangs directly from the frame,
                          // while low link 2 sits in the body of low link 1.
                          return item_id(p.high_body(std::nullopt), (glyph_text("🔷 base") + "##link_0").c_str());
                        },
                        [](TreePanel& p) { return item_id(p.low_body(1), "Link-2##low_link_2"); },
                        SceneTreeNode::link(2),
                        {1, 2}}),
    [](const testing::TestParamInfo<SameElementCase>& info) { return info.param.name; });

TEST(SceneTreePanel, AClickOnALinkHeadersTextSelectsTheLinkAndLeavesItClosed) {
  TreePanel panel;
  EXPECT_FALSE(panel.shows(glyph_text("🔷 upper"))) << "nodes start collapsed";
  const ImGuiID header = item_id(panel.tree_frame().ID, (glyph_text("🔷 base") + "##link_0").c_str());
  // The point is in the middle of the row, on the header's text. Clicking there must select
  // without toggling the node, so the child link stays hidden.
  panel.gui.click(panel.row(header));
  EXPECT_EQ(panel.sent(), std::vector{SceneTreeSelectionEvent::select(SceneTreeNode::link(0))});
  EXPECT_FALSE(panel.shows(glyph_text("🔷 upper")));
}

TEST(SceneTreePanel, NodesOpenedByExpandAllStayOpenAfterwards) {
  TreePanel panel;
  panel.show(false, false, false);
  // The earlier frame opened the nodes through expand_all. Switching it off must leave them as
  // they are, so the deepest link is still shown.
  panel.state().expand_all = false;
  panel.frame();
  EXPECT_TRUE(panel.shows(glyph_text("🔹 Link-2"))) << *panel.shown;
}

TEST(SceneTreePanel, ANewModelEmptiesTheTreeSelectionButKeepsTheSelectionList) {
  TreePanel panel;
  panel.state().selection.insert(SceneTreeNode::geom(1));
  panel.gui.app.world().resource<selection_info::SelectionState>().entries = {selection_info::SelectionEntry::link(1)};
  // A redraw over the same model must keep the selection, so the emptying checked later comes from
  // the model change and not from drawing.
  panel.frame();
  EXPECT_TRUE(panel.state().selection.contains(SceneTreeNode::geom(1)));
  tarvensim::TarvenSim& sim = panel.gui.app.world().resource<tarvensim::TarvenSim>();
  sim.clear();
  // The same fixture is loaded again, so the contents are equal. It still counts as a new model
  // because the view state follows the generation number, and old indices need not fit the model
  // now loaded.
  sim.set_model(tarvenapp_test::tree_robot_model());
  panel.frame();
  EXPECT_TRUE(panel.state().selection.empty());
  EXPECT_EQ(panel.gui.app.world().resource<selection_info::SelectionState>().entries,
            std::vector{selection_info::SelectionEntry::link(1)});
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
