/*
 * Checks how the options a client passes become the settings the shell runs with, and what the
 * default layout looks like. Each test fills an AppOptions, calls service_settings and inspects
 * the result, either field by field or by walking the layout tree with the children helper. A
 * layout given in the options takes the place of the default one, and view ids serve to tell the
 * two apart.
 */
#include "tarven_render/service/service_settings.hpp"

#include <gtest/gtest.h>

#include "tarven_render/service/default_layout.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "velkora_editor/view/markers.hpp"

namespace tarven_render::test {
namespace {

namespace ws = velkora_editor::workspace;
using service::service_settings;

TEST(ServiceSettings, TheShellRunsTheServiceWithItsOwnTitleAndSwitches) {
  options::AppOptions options;
  // Level and rate are set here because they are carried over from the options, whereas the title
  // and most of the switches below are fixed by the service.
  options.log_level = 0;
  options.fps = 30;
  const tarvenapp::app::AppSettings settings = service_settings(options);
  EXPECT_EQ(settings.title, "TarvenRender");
  EXPECT_EQ(settings.log_level, tarven_log::Level::Trace);
  EXPECT_EQ(settings.fps, 30u);
  EXPECT_TRUE(std::holds_alternative<tarvenapp::app::Empty>(settings.setup_scene.scene));
  EXPECT_TRUE(settings.run_on_any_thread) << "a windowed service in thread mode opens its window on its own thread";
  EXPECT_FALSE(settings.terminal_ctrl_c) << "Ctrl-C belongs to the client's program";
  EXPECT_TRUE(settings.force_play);
  EXPECT_FALSE(settings.play);
  EXPECT_TRUE(settings.disable_native_drop);
  for (const bool off : {settings.editor_debug, settings.hud, settings.phys_drag, settings.panic_analyzer,
                         settings.selection, settings.perfvis})
    EXPECT_FALSE(off);
  ASSERT_TRUE(settings.layout);
  EXPECT_EQ(settings.layout->second, ws::ViewerLayoutOptions{1}) << "the layout goes on with its flag set";
}

// Each switch is tried with both values. A setting stuck at a constant, or an option wired to the
// wrong setting, would fail for at least one of them.
TEST(ServiceSettings, TheOptionsSwitchesPassThrough) {
  struct Case {
    bool value;
    bool options::AppOptions::*option;
    bool tarvenapp::app::AppSettings::*setting;
  };
  const Case cases[] = {
      {true, &options::AppOptions::headless, &tarvenapp::app::AppSettings::headless},
      {false, &options::AppOptions::headless, &tarvenapp::app::AppSettings::headless},
      {true, &options::AppOptions::shell_switch, &tarvenapp::app::AppSettings::editor_toolbar},
      {false, &options::AppOptions::shell_switch, &tarvenapp::app::AppSettings::editor_toolbar},
      {true, &options::AppOptions::interactive, &tarvenapp::app::AppSettings::vsync},
      {false, &options::AppOptions::interactive, &tarvenapp::app::AppSettings::vsync},
      {true, &options::AppOptions::batch_export, &tarvenapp::app::AppSettings::buffer_export},
      {false, &options::AppOptions::batch_export, &tarvenapp::app::AppSettings::buffer_export},
      {true, &options::AppOptions::batch_outputs, &tarvenapp::app::AppSettings::batch_render},
      {false, &options::AppOptions::batch_outputs, &tarvenapp::app::AppSettings::batch_render},
  };
  for (const Case& c : cases) {
    options::AppOptions options;
    // The dot in c.option binds tighter than the .* operator, so this reads as options.*(c.option)
    // and writes the field that the row selects.
    options.*c.option = c.value;
    EXPECT_EQ(service_settings(options).*c.setting, c.value);
  }
}

// Codes 0 to 4 map one to one, and 99 stands for anything larger, which must settle on Error and
// not run past the last level.
TEST(ServiceSettings, LevelCodesAboveErrorMeanError) {
  const std::pair<std::uint64_t, tarven_log::Level> cases[] = {{0, tarven_log::Level::Trace},
                                                               {1, tarven_log::Level::Debug},
                                                               {2, tarven_log::Level::Info},
                                                               {3, tarven_log::Level::Warn},
                                                               {4, tarven_log::Level::Error},
                                                               {99, tarven_log::Level::Error}};
  for (const auto& [code, level] : cases) EXPECT_EQ(service::log_level_of(code), level) << code;
}

/// The children of a split or tabs node.
const std::vector<ws::ViewerLayout>& children(const ws::ViewerLayout& node) {
  // The result refers into the node that was passed in, so that node has to outlive it. Callers
  // keep the root in a local variable or in the options.
  return std::visit(
      [](const auto& kind) -> const std::vector<ws::ViewerLayout>& {
        // The requires test picks the branch at compile time for each kind of node, so a kind
        // without a children member still compiles and throws if it is met at run time.
        if constexpr (requires { kind.children; }) return kind.children;
        else throw std::logic_error("a leaf has no children");
      },
      node.kind());
}

// The expected tree is a horizontal split of two vertical ones: the left holds a tabs node with
// Scenes and Gizmos, the right holds the viewport.
TEST(DefaultLayout, ScenesAndGizmosTabsBesideTheViewportStartHiddenUnlessTheLeftPanelIsShown) {
  for (const bool left_panel_vis : {false, true}) {
    SCOPED_TRACE(left_panel_vis);
    options::AppOptions options;
    options.left_panel_vis = left_panel_vis;
    // The layout is copied out because the settings object is a temporary that ends with this
    // statement, while the references taken below point into the tree.
    const ws::ViewerLayout root = service_settings(options).layout->first;
    ASSERT_TRUE(std::holds_alternative<ws::Horizontal>(root.kind()));
    ASSERT_EQ(children(root).size(), 2u);
    const ws::ViewerLayout& left = children(root)[0];
    const ws::ViewerLayout& right = children(root)[1];
    ASSERT_TRUE(std::holds_alternative<ws::Vertical>(left.kind()));
    ASSERT_TRUE(std::holds_alternative<ws::Vertical>(right.kind()));
    ASSERT_EQ(children(left).size(), 1u);
    const ws::ViewerLayout& tabs = children(left)[0];
    ASSERT_TRUE(std::holds_alternative<ws::Tabs>(tabs.kind()));
    ASSERT_EQ(children(tabs).size(), 2u);
    const std::pair<const char*, const char*> views[] = {{"Scenes", "tarven::scenes"},
                                                         {"Gizmos", "tarven-render::gizmos"}};
    for (std::size_t i = 0; i < 2; ++i) {
      const ws::ViewLeaf* leaf = children(tabs)[i].leaf();
      ASSERT_NE(leaf, nullptr);
      EXPECT_EQ(leaf->title, views[i].first);
      EXPECT_EQ(leaf->identity.text(), views[i].second);
      ASSERT_EQ(leaf->components.size(), 1u);
      // Components are keyed by type path, so the key is checked before the value is turned back
      // into a ViewVisibility.
      EXPECT_EQ(leaf->components.entries().begin()->first.type_path,
                tarven_utils::type_name<velkora_editor::view::ViewVisibility>());
      const auto visibility = app_framework::reflect::from_dynamic<velkora_editor::view::ViewVisibility>(
          leaf->components.entries().begin()->second);
      // Both tabs follow the same option, so they start shown or hidden together.
      EXPECT_EQ(visibility.visible, left_panel_vis);
    }
    // Two views sharing an id could not be told apart, so each leaf needs its own even within one
    // layout.
    EXPECT_NE(children(tabs)[0].leaf()->id, children(tabs)[1].leaf()->id) << "fresh view ids";
    ASSERT_EQ(children(right).size(), 1u);
    ASSERT_NE(children(right)[0].leaf(), nullptr);
    EXPECT_EQ(children(right)[0].leaf()->identity.text(), "builtin::viewport");
  }
}

TEST(DefaultLayout, AnOptionsLayoutIsUsedAsItIs) {
  options::AppOptions options;
  options.layout = service::default_layout(true);
  // Walks from the root to the left split, its tabs node and the first tab. The pointer leads into
  // options.layout, which stays in place until the comparison.
  const ws::ViewLeaf* given = children(children(children(*options.layout)[0])[0])[0].leaf();
  const ws::ViewerLayout used = service_settings(options).layout->first;
  // Leaf ids are made fresh for each layout built, so an equal id shows that the given tree was
  // used and not a new default of the same shape.
  EXPECT_EQ(children(children(children(used)[0])[0])[0].leaf()->id, given->id);
}

}  // namespace
}  // namespace tarven_render::test
