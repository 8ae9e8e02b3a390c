// The viewer's user-interface group: its name and members, the layout its editor gets,
// and what the registering plug-ins enter into the editor.

#include "tarvenapp/ui/multibody_gui_plugins.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "support/layout_shape.hpp"
#include "tarvenapp/ui/editor_register_plugin.hpp"
#include "tarvenapp/ui/scene_ui_plugin.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"
#include "tarvenapp/ui/viewer_layout.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/editor/velkora_editor_plugin.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/view/view_registry.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui {
namespace {

using velkora_editor::editor::VelkoraEditorPlugin;

TEST(MultibodyGuiPlugins, IsNamedByItsFullTypeName) {
  EXPECT_EQ(tarven_utils::type_name<MultibodyGuiPlugins>(), "tarvenapp::ui::MultibodyGuiPlugins");
}

// One run of GuiMembers: the profiler switch and the exact names the built group must then report.
// The name field becomes the test's suffix.
struct MembersCase {
  const char* name;
  bool profiler;
  std::vector<std::string> members;
};

class GuiMembers : public testing::TestWithParam<MembersCase> {};

// The two name lists are compared as vectors, so a member in another position fails just as a
// missing or extra one does.
TEST_P(GuiMembers, AreInOrderWithTheProfilerOnlyWhenAskedFor) {
  MultibodyGuiPlugins group;
  group.profiler = GetParam().profiler;
  EXPECT_EQ(group.build().enabled_names(), GetParam().members);
}

// The full list in build order. The Off case is derived from it, so a change to the group's
// members is made once here for both cases.
const std::vector<std::string> with_profiler{"velkora_editor::editor::VelkoraEditorPlugin",
                                             "tarvenapp::ui::selection_info::SelectionInfoPlugin",
                                             "tarvenapp::ui::EditorRegisterPlugin",
                                             "tarvenapp::ui::SceneUiPlugin",
                                             "tarvenapp::ui::scene_tree::SceneTreePlugin",
                                             "velkora_editor::log::CustomLogPlugin",
                                             "render_toolkit::ui::profiler::UiProfilerPlugin",
                                             "velkora_editor::panels::FileExplorerPlugin"};

// Takes the list by value, so erasing from it leaves with_profiler whole for the On case. The
// remaining names keep their order.
std::vector<std::string> without(std::vector<std::string> names, const std::string& name) {
  std::erase(names, name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Profiler, GuiMembers,
                         testing::Values(MembersCase{"On", true, with_profiler},
                                         MembersCase{"Off", false,
                                                     without(with_profiler, "render_toolkit::ui::profiler::UiProfilerPlugin")}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The editor member of the built group.
std::unique_ptr<VelkoraEditorPlugin> editor_of(const MultibodyGuiPlugins& group) {
  std::unique_ptr<VelkoraEditorPlugin> editor;
  group.build().drain([&](std::string, std::unique_ptr<app_framework::app::Plugin> plugin) {
    // drain hands over each member as an owning pointer to the plug-in base class, so the cast
    // picks out the editor by type. Members that fail the cast are destroyed when the callback's
    // parameter ends.
    if (auto* found = dynamic_cast<VelkoraEditorPlugin*>(plugin.get())) {
      // found already points to the object, so release gives up the first ownership before reset
      // takes it. Without this both pointers would delete the same plug-in.
      plugin.release();
      editor.reset(found);
    }
  });
  // Null when no member is an editor plug-in, which is why the callers assert the pointer before
  // reading through it.
  return editor;
}

TEST(MultibodyGuiPlugins, AGivenLayoutReachesTheEditorUnchangedWithItsOwnFlagAndTheConfigurationToo) {
  MultibodyGuiPlugins group;
  group.layout = build_viewer_layout({}, {});
  group.editor.play_state = velkora_editor::editor::PlayState::Playing;
  group.editor.show_toolbar = false;
  group.editor.debug = true;
  const auto editor = editor_of(group);
  ASSERT_TRUE(editor);
  // Compares addresses rather than contents, so a layout rebuilt with equal contents would fail
  // here.
  EXPECT_EQ(&editor->layout.kind(), &group.layout->kind()) << "the same shared node";
  // A layout given by the caller keeps bits at 0; the default layout in the next test arrives with
  // 1.
  EXPECT_EQ(editor->layout.options.bits, 0);
  EXPECT_EQ(editor->play_state, velkora_editor::editor::PlayState::Playing);
  EXPECT_FALSE(editor->show_toolbar);
  EXPECT_TRUE(editor->debug);
}

TEST(MultibodyGuiPlugins, WithoutALayoutTheEditorOpensTheDefaultWithTheFlagSet) {
  const auto editor = editor_of(MultibodyGuiPlugins{});
  ASSERT_TRUE(editor);
  // The expected layout comes from a separate call to default_viewer_layout, so the two are
  // compared by shape and not by node address as above.
  EXPECT_EQ(tarvenapp_test::layout_shape(editor->layout), tarvenapp_test::layout_shape(default_viewer_layout()));
  EXPECT_EQ(editor->layout.options.bits, 1);
}

// Leaves out allow_multiple, which the loop below checks item by item so that a failure names the
// panel.
struct Entry {
  std::string title, identity;
  bool operator==(const Entry&) const = default;
};

// Adds the plug-in alone to an empty app, then reads four registries: Add Panel entries, views,
// viewport toolbar items and editor toolbar items.
TEST(EditorRegisterPlugin, RegistersThePanelsAndToolbarItemsInOrder) {
  app_framework::app::App app;
  app.add_plugins(EditorRegisterPlugin{});
  std::vector<Entry> entries;
  for (const auto& item : app.world().resource<velkora_editor::add_panel::AddPanelRegistry>().items) {
    entries.push_back({item.title, std::string(item.identity.text())});
    EXPECT_FALSE(item.allow_multiple) << item.title;
  }
  // Order counts here as well as content, so moving a panel's registration in the plug-in means
  // moving its line in this list.
  const std::vector<Entry> expected{{"Scenes", "tarven::scenes"},
                                    {"Joint", "tarven::joint"},
                                    {"Actuator", "tarven::actuator"},
                                    {"Sensors", "tarven::sensors"},
                                    {"Dof", "tarven::dof"},
                                    {"Gizmos", "tarven::gizmos"},
                                    {"Simulation Flags", "tarven::simulation_flags"},
                                    {"Statistics", "tarven::statistics"},
                                    {"Metrics", "tarven::metrics"},
                                    {"Contacts", "tarven::contacts"},
                                    {"Files", "tarven::files"}};
  EXPECT_EQ(entries, expected);
  const auto& views = app.world().resource<velkora_editor::view::ViewRegistry>();
  // Each panel offered in the list must also be found as a view under the same identity.
  for (const Entry& entry : expected)
    EXPECT_TRUE(views.find(velkora_editor::view::ViewIdentity::owned(entry.identity))) << entry.identity;
  std::vector<std::string> viewport_items;
  for (const auto& item : app.world().resource<velkora_editor::viewport::ViewportToolbarRegistry>().items())
    viewport_items.emplace_back(item->id());
  // The ids were collected in registry order, so this fixes the order of the toolbar items too.
  EXPECT_EQ(viewport_items, (std::vector<std::string>{"camera.select", "display.mode", "image.scale", "window.scale"}));
  EXPECT_TRUE(app.world().resource<velkora_editor::toolbar::EditorToolbarRegistry>().contains("scene_controls"));
}

// Two apps cover both paths: fresh has no KeyframeConfig before the plug-in and must get a default
// one, while filled already holds one that must survive.
TEST(SceneUiPlugin, InsertsAnEmptyKeyframeListAndKeepsOneTheAppHas) {
  app_framework::app::App fresh;
  fresh.add_plugins(SceneUiPlugin{});
  EXPECT_EQ(fresh.world().resource<scenes::KeyframeConfig>(), scenes::KeyframeConfig{});

  app_framework::app::App filled;
  // Differs from a default KeyframeConfig, so replacing it with an empty list would show in the
  // last check.
  const scenes::KeyframeConfig kept{{"home", "1"}, 1};
  filled.insert_resource(kept);
  // Comes after insert_resource on purpose: with the order swapped, the test's own insert would
  // settle the result and the plug-in's check for an existing list would go untested.
  filled.add_plugins(SceneUiPlugin{});
  EXPECT_EQ(filled.world().resource<scenes::KeyframeConfig>(), kept);
}

}  // namespace
}  // namespace tarvenapp::ui
