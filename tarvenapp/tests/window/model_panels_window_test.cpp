// The editor under Xvfb with the joint, sensors and scene hierarchy panels over the chain
// fixture, spawned: the frames against their goldens, the bar's fill worked out by hand,
// Space (pause) then a drag with xdotool moving the joint and its links, and a click on a
// tree node highlighting that link's meshes.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_framework/app/time.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "velkora_editor_testing/editor_window.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "support/panel_models.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/joint/joint_panel.hpp"
#include "velkora_editor_testing/tab_geometry.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_inspector.hpp"
#include "tarvenapp/ui/sensors/sensors_panel.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/velkora_editor_plugin.hpp"
#include "velkora_editor/view/view_registry.hpp"
#include "velkora_editor/viewport/viewport.hpp"

namespace tarvenapp::ui {
namespace {

namespace af = app_framework;
namespace ws = velkora_editor::workspace;
namespace xt = app_framework_testing;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;

/// Where the joint panel's first two rows lay in the last frame: each row's top and the
/// left end of its bar (after "{name}:" and the item gap).
struct JointPaneSeen {
  static inline float row_top[2]{};
  static inline float bar_left[2]{};
  static inline float row_height = 0.0f;
};

/// The joint panel, noting where its body starts.
struct SeenJoint final : velkora_editor::view::View {
  static constexpr const char* identity = joint::Joint::identity;
  static constexpr const char* default_title = joint::Joint::default_title;
  void on_register(af::app::App& app) const override { joint::Joint{}.on_register(app); }
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImGuiStyle& style = ImGui::GetStyle();
    JointPaneSeen::row_height = ImGui::GetFrameHeight();
    const char* labels[2] = {"arm/shoulder:", "Joint 1:"};
    for (int row = 0; row < 2; ++row) {
      JointPaneSeen::row_top[row] = origin.y + row * (ImGui::GetFrameHeight() + style.ItemSpacing.y);
      JointPaneSeen::bar_left[row] = origin.x + ImGui::CalcTextSize(labels[row]).x + style.ItemSpacing.x;
    }
    joint::Joint{}.draw(ctx);
  }
};

/// Where the scene tree's first node lay in the last frame: the centre of its header's
/// text (right of the collapse arrow).
struct TreeSeen {
  static inline ImVec2 first_node{};
  /// The centre of the "Sensors" tab.
  static inline ImVec2 sensors_tab{};
};

/// A 640×480 editor window: an empty viewport beside the joint and sensors tabs above the
/// scene hierarchy, over the chain spawned once, the simulation playing.
class ModelPanelsWindow {
 public:
  ModelPanelsWindow() {
    primary = velkora_editor_testing::add_window_with(app, "model panels", [](af::app::App& a) {
      a.add_plugins(af::app::TimePlugin{});
      a.add_plugins(velkora_editor::editor::VelkoraEditorPlugin(ws::ViewerLayout(ws::Horizontal{
          {velkora_editor::view::new_view<velkora_editor::viewport::Viewport>(),
           ws::ViewerLayout(ws::Vertical{{ws::ViewerLayout(ws::Tabs{{velkora_editor::view::new_view<SeenJoint>(),
                                                                    velkora_editor::view::new_view<sensors::Sensors>()}}),
                                          velkora_editor::view::new_view<scene_tree::SceneTreeInspector>()}})}})));
      velkora_editor::view::register_view<SeenJoint>(a);
      velkora_editor::view::register_view<sensors::Sensors>(a);
      a.add_plugins(selection_info::SelectionInfoPlugin{});
      a.add_plugins(scene_tree::SceneTreePlugin{});
      a.add_plugins(update::MultibodySimulatePlugin{});
      a.add_plugins(af::asset::AssetPlugin{});
      tarvenapp_testing::add_spawn_resources(a);
      a.insert_resource(af::window::WindowLoopSettings::game());
    });
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("find_tree_node", [](af::ecs::World&) {
                                                      for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
                                                        if (std::string_view(w->Name).find("scene_tree_frame") != std::string_view::npos)
                                                          TreeSeen::first_node = ImVec2(w->Pos.x + w->WindowPadding.x + 40,
                                                                                        w->Pos.y + w->WindowPadding.y + ImGui::GetFrameHeight() / 2);
                                                    }).after("main_gui"));
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("find_sensors_tab", [](af::ecs::World& world) {
                                                      const Editor& editor = world.resource<Editor>();
                                                      if (!editor.gui || !editor.gui->workspace) return;
                                                      const auto& workspace = *editor.gui->workspace;
                                                      for (const auto& [tile, centre] : velkora_editor_testing::tab_centres(workspace, world))
                                                        if (const auto* pane = workspace.tree.tiles.get_pane(tile); pane && pane->title == "Sensors")
                                                          TreeSeen::sensors_tab = centre;
                                                    }).after("main_gui"));
    // The window's camera carries the GUI; drawn last, over the scene's cameras.
    const af::ecs::Entity gui_camera =
        std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::render::Camera>>(app.world()).single());
    auto camera = app.world().get_mut<af::render::Camera>(gui_camera).value();
    camera->order = std::numeric_limits<int>::max();
    camera->clear_color = af::render::NoClear{};
    af::ecs::CommandQueue queue;
    af::ecs::Commands commands(app.world(), queue);
    commands.queue(command::SpawnSceneFromModel{
        std::nullopt, std::nullopt, std::make_shared<tarvensim_core::model::Model>(tarvenapp_test::panel_model("chain.xml"))});
    queue.apply(app.world());
    app.world().resource<Editor>().play_state = PlayState::Playing;
  }

  void show() {
    frames(3);
    xid = *af::window::glfw::x11_window(app.world(), primary);
    ASSERT_EQ(xt::xdotool({"windowfocus", "--sync", std::to_string(xid)}), 0);
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  }
  void xdo(std::vector<std::string> args) { ASSERT_EQ(xt::xdotool(args), 0); }
  void move(ImVec2 at) {
    xdo({"mousemove", "--window", std::to_string(xid), "--sync", std::to_string(int(at.x)), std::to_string(int(at.y))});
    frames(2);
  }
  bool until(const std::function<bool()>& done) { return xt::frames_until(app, done); }
  tarvensim::TarvenSim& sim() { return app.world().resource<tarvensim::TarvenSim>(); }
  /// The highlight flags of the link's meshes, as (link, selected) per mesh of the spawn.
  std::vector<std::pair<std::size_t, bool>> mesh_flags() {
    namespace sel = render_toolkit::scene_selection;
    const tarvensim_hl::model::SceneTreeViewer viewer(*sim().model);
    std::vector<std::pair<std::size_t, bool>> flags;
    af::ecs::query<std::tuple<sel::VisualEntityIndex, sel::ScenePickSelection>>(app.world())
        .for_each([&](const sel::VisualEntityIndex& index, const sel::ScenePickSelection& flag) {
          flags.emplace_back(*viewer.apparent().geoms.at(index.geometry).owner, flag.selected);
        });
    return flags;
  }
  /// Where the spawned world draws link `index`.
  Eigen::Vector3f drawn_link(std::size_t index) {
    const auto& visuals = std::get<0>(af::ecs::query<scene::SceneVisualization>(app.world()).single());
    return app.world().get<af::transform::Transform>(visuals.links.at(index))->translation;
  }
  float position(std::size_t dof) {
    return sim().instances.instances[0].state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos[dof];
  }

  af::app::App app;
  af::ecs::Entity primary;
  unsigned long xid = 0;
};

TEST(ModelPanelsWindow, BarShareSpaceThenDragMovesTheJointATreeClickHighlightsTheLinkAndSensorsFollow) {
  ModelPanelsWindow window;
  window.show();
  window.move({5, 470});
  const auto shot = xt::window_screenshot(window.app, window.primary);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(xt::matches_golden(*shot, "tarvenapp", "model_panels_joint"));

  // Row 0, "arm/shoulder:" over [−1, 2] at 0: the fill ends at (0 − (−1)) / (2 − (−1)) = 1/3
  // of the bar's 150 points, in the inactive grey (80, 80, 80) while playing. Read 2 points
  // below the bar's top, above its centred caption.
  const int fill_end = static_cast<int>(JointPaneSeen::bar_left[0] + 150.0f / 3.0f);
  const int y = static_cast<int>(JointPaneSeen::row_top[0]) + 2;
  EXPECT_EQ(velkora_editor_testing::pixel(*shot, fill_end - 3, y), (velkora_editor_testing::Rgb{80, 80, 80}));
  EXPECT_NE(velkora_editor_testing::pixel(*shot, fill_end + 3, y), (velkora_editor_testing::Rgb{80, 80, 80}));

  window.xdo({"key", "space"});
  ASSERT_TRUE(window.until([&] { return window.app.world().resource<Editor>().paused; }));
  window.frames(3);
  EXPECT_NEAR(window.position(1), 0.0f, 1e-3f) << "the chain hangs at rest";
  // Row 1, the unbounded hinge: 60 of the bar's 150 points near 0 move it by 60 / 150 · 2.
  const float row_y = JointPaneSeen::row_top[1] + JointPaneSeen::row_height / 2;
  window.move({JointPaneSeen::bar_left[1] + 10, row_y});
  window.xdo({"mousedown", "1"});
  window.frames(2);
  window.move({JointPaneSeen::bar_left[1] + 70, row_y});
  window.xdo({"mouseup", "1"});
  ASSERT_TRUE(window.until([&] { return std::abs(window.position(1) - 0.8f) < 1e-3f; })) << window.position(1);
  // Forward kinematics follows: the 0.3 m link below the hinge turns about y, so the wrist
  // goes to (−0.3 sin 0.8, 0, 0.7 − 0.3 cos 0.8).
  window.frames(2);
  const tarvensim_hl::model::SceneTreeViewer viewer(*window.sim().model);
  const auto wrist = viewer.get_link_by_name("wrist").get_pose(window.sim().instances.instances[0].state);
  EXPECT_NEAR(wrist.position.x(), -0.3f * std::sin(0.8f), 1e-3f);
  EXPECT_NEAR(wrist.position.z(), 0.7f - 0.3f * std::cos(0.8f), 1e-3f);
  // And so does the drawn wrist, under the world's root at the origin.
  const Eigen::Vector3f drawn = window.drawn_link(viewer.get_link_by_name("wrist").index);
  EXPECT_NEAR(drawn.x(), wrist.position.x(), 1e-3f);
  EXPECT_NEAR(drawn.z(), wrist.position.z(), 1e-3f);

  // A plain click on the first tree node, the link "robot/base", highlights exactly that
  // link's meshes.
  ASSERT_FALSE(window.mesh_flags().empty());
  for (const auto& [link, selected] : window.mesh_flags()) EXPECT_FALSE(selected) << link;
  window.move(TreeSeen::first_node);
  window.xdo({"click", "1"});
  ASSERT_TRUE(window.until([&] {
    for (const auto& [link, selected] : window.mesh_flags())
      if (link == 0 && selected) return true;
    return false;
  }));
  for (const auto& [link, selected] : window.mesh_flags()) EXPECT_EQ(selected, link == 0) << link;

  // The sensors tab beside the joint tab shows the chain's readings.
  window.move(TreeSeen::sensors_tab);
  window.xdo({"click", "1"});
  window.frames(4);
  window.move({5, 470});
  const auto sensors_shot = xt::window_screenshot(window.app, window.primary);
  ASSERT_TRUE(sensors_shot);
  EXPECT_TRUE(xt::matches_golden(*sensors_shot, "tarvenapp", "model_panels_sensors"));
  // Its first line is the wrist's position worked out above, six decimals each.
  const auto readings = sensors::sensor_readings(*window.sim().model, window.sim().instances.instances[0].state);
  ASSERT_FALSE(readings.empty());
  ASSERT_EQ(readings[0].values.size(), 3u);
  EXPECT_EQ(readings[0].values[0].size() - readings[0].values[0].find('.'), 7u) << "six decimals";
  EXPECT_NEAR(std::stof(readings[0].values[0]), -0.3f * std::sin(0.8f), 2e-6f);
  EXPECT_EQ(readings[0].values[1], "0.000000");
  EXPECT_NEAR(std::stof(readings[0].values[2]), 0.7f - 0.3f * std::cos(0.8f), 2e-6f);
  velkora_editor_testing::expect_no_validation_errors(window.app);
}

}  // namespace
}  // namespace tarvenapp::ui
