// The application's plug-in group: its members and their conditions.

#include "tarvenapp/multibody_plugins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvenapp {
namespace {

// Builds the plug-in group under different switches and compares the enabled names, as plain text,
// with what each configuration should hold. The default group is pinned name by name. A
// parameterised suite then flips one switch at a time and checks that only the listed members come
// or go. The last two tests are about position: where the optional members sit at the tail, and
// where the nested interface group's members land. Membership checks use this linear search, while
// order checks compare vectors element by element.
bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

TEST(MultibodyPlugins, IsNamedByItsFullTypeName) {
  EXPECT_EQ(tarven_utils::type_name<MultibodyPlugins>(), "tarvenapp::MultibodyPlugins");
}

TEST(MultibodyPlugins, AlwaysHoldsTheSimulationSceneLoadingProgressHudGizmoFullscreenRenderCameraSplatAndDepthMembersInOrder) {
  // Default-constructed, so no switch has been touched. Comparing whole vectors makes an added,
  // missing, repeated or reordered member fail the test.
  const std::vector<std::string> names = MultibodyPlugins{}.build().enabled_names();
  const std::vector<std::string> expected{"tarvenapp::update::MultibodySimulatePlugin",
                                          "tarvenapp::scene::MultibodyScenePlugin",
                                          "tarvenapp::io::vsd::VsdLoaderPlugin",
                                          "tarvenapp::scene_progress::SceneSwitchProgressPlugin",
                                          "tarvenapp::hud::HudViewPlugin",
                                          "tarvenapp::gizmos::MultibodyGizmosPlugin",
                                          "tarvenapp::fullscreen::FullscreenPlugin",
                                          "render_toolkit::render_utils::RenderUtilsPlugin",
                                          "tarvenapp::visual::camera::MultibodyCameraPlugin",
                                          "render_toolkit::driver::light::LightTrackingPlugin",
                                          "render_toolkit::shader::PbrShaderPlugin",
                                          "render_toolkit::driver::camera::CameraDriverPlugin",
                                          "tarvenapp::visual::camera::MultibodyCameraViewportPlugin",
                                          "tarvenapp::gsrender::GaussianSplatRenderPlugin",
                                          "point_render::PointCloudCorePlugin",
                                          "point_render::DefaultPointCloudRenderPlugin",
                                          "tarvenapp::lidar_point_cloud::LidarPointCloudPlugin",
                                          "tarvenapp::MultibodyDepthPlugin"};
  EXPECT_EQ(names, expected);
}

struct Switched {
  const char* name;
  // Pointer to the switch itself, which lets one test body set a different field for each case.
  bool MultibodyPlugins::*field;
  bool on_adds;  // whether switching the field on adds the members, or takes them out
  std::vector<std::string> members;
};

class MultibodyPluginsSwitch : public testing::TestWithParam<Switched> {};

TEST_P(MultibodyPluginsSwitch, ChangesExactlyItsMembers) {
  MultibodyPlugins off;
  MultibodyPlugins on;
  // `.*` binds more loosely than the call and the `.field` access, so this reads as
  // `on.*(GetParam().field)`. `off` keeps its defaults, leaving the two groups different in one
  // field.
  on.*GetParam().field = true;
  const auto without = off.build().enabled_names();
  const auto with = on.build().enabled_names();
  for (const std::string& member : GetParam().members) {
    EXPECT_EQ(has(with, member), GetParam().on_adds) << member;
    EXPECT_EQ(has(without, member), !GetParam().on_adds) << member;
  }
  // Catches changes to members the case does not list. Each side adds instead of subtracting, so
  // the unsigned sizes cannot wrap. For `headless` (two members taken out of the default 18) it
  // compares 16 + 2 with 18 + 0; for `phys_drag` it compares 19 + 0 with 18 + 1.
  EXPECT_EQ(with.size() + (GetParam().on_adds ? 0 : GetParam().members.size()),
            without.size() + (GetParam().on_adds ? GetParam().members.size() : 0));
}

// `headless` is the one case that removes members. The `name` texts become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, MultibodyPluginsSwitch,
    testing::Values(Switched{"headless", &MultibodyPlugins::headless, false,
                             {"render_toolkit::driver::camera::CameraDriverPlugin",
                              "tarvenapp::visual::camera::MultibodyCameraViewportPlugin"}},
                    Switched{"phys_drag", &MultibodyPlugins::phys_drag, true, {"tarvenapp::physdrag::PhysDragPlugin"}},
                    Switched{"panic_analyzer", &MultibodyPlugins::panic_analyzer, true,
                             {"tarvenapp::analyzer::PanicAnalyzerPlugin"}},
                    Switched{"selection", &MultibodyPlugins::selection, true,
                             {"render_toolkit::selection_highlight::DefaultSelectionHighlightPlugin",
                              "render_toolkit::scene_selection::SceneSelectionPlugin"}},
                    Switched{"perfvis", &MultibodyPlugins::perfvis, true, {"tarvenapp::perfvis::PerfVisPlugin"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultibodyPlugins, TheDragAnalyzerSelectionAndPerformanceAnalysisComeAfterTheDepthPluginInThatOrder) {
  MultibodyPlugins all;
  all.phys_drag = all.panic_analyzer = all.selection = all.perfvis = true;
  const auto names = all.build().enabled_names();
  // Must stop the test on failure, because `names.end() - 6` below would point before the start of
  // a shorter list.
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
            (std::vector<std::string>{"tarvenapp::MultibodyDepthPlugin", "tarvenapp::physdrag::PhysDragPlugin",
                                      "tarvenapp::analyzer::PanicAnalyzerPlugin",
                                      "render_toolkit::selection_highlight::DefaultSelectionHighlightPlugin",
                                      "render_toolkit::scene_selection::SceneSelectionPlugin",
                                      "tarvenapp::perfvis::PerfVisPlugin"}));
}

TEST(MultibodyPlugins, TheUserInterfaceGroupJoinsRightAfterTheDepthPluginOnlyWhenPresent) {
  MultibodyPlugins with_gui;
  // Puts a member behind the depth plug-in. Without one, joining right after the depth plug-in and
  // joining at the end of the list would look the same.
  with_gui.phys_drag = true;
  with_gui.gui.emplace();
  MultibodyPlugins without_gui = with_gui;
  without_gui.gui.reset();
  const auto names = with_gui.build().enabled_names();
  // Taken from the nested group itself, so this test does not depend on which members that group
  // has.
  const auto gui_members = with_gui.gui->build().enabled_names();
  std::vector<std::string> expected = without_gui.build().enabled_names();
  const auto depth = std::ranges::find(expected, "tarvenapp::MultibodyDepthPlugin");
  // `depth + 1` below is only valid if the search found something.
  ASSERT_NE(depth, expected.end());
  expected.insert(depth + 1, gui_members.begin(), gui_members.end());
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace tarvenapp
