// The viewer run under Xvfb: the humanoid on the manual clock in the editor's interactive
// layout, its last frame saved as PNG and compared with its golden, and the simulated
// time it was given.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/system_config.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/tiles/rect.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/golden.hpp"
#include "support/machine_text.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "support/taa_off.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/hud/hud_view_plugin.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"
#include "tarvenapp/update/schedules.hpp"
#include "tarvenapp/view/run_view.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/log/log_panel_state.hpp"
#include "velkora_editor/log/simulation_log_path.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"
#include "velkora_editor_testing/log_fixtures.hpp"

namespace tarvenapp::view {
namespace {

namespace af = app_framework;

std::filesystem::path repository() {
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(testdata ? testdata : "../testdata") / "..";
}

std::filesystem::path output(const std::string& name) {
  const char* out = std::getenv("TARVEN_TEST_OUTPUT");
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "tarvenapp";
  std::filesystem::create_directories(folder);
  return folder / name;
}

/// The checkout's folder as the Log panel's records name it, with its trailing slash.
std::string checkout_prefix() { return (repository() / "").lexically_normal().string(); }

/// The command line: the humanoid playing for 120 frames of 1/60 s.
ViewArgs humanoid_args(std::optional<std::filesystem::path> screenshot) {
  ViewArgs args;
  args.model = (repository() / "examples" / "humanoid.xml").string();
  args.play = true;
  args.frames = 120;
  args.fixed_dt = 0.0166667;
  args.screenshot = std::move(screenshot);
  return args;
}

using af::tiles::Rect;

/// Where the viewport's texts and toolbar lay in a frame, in the window's logical pixels.
struct ViewportLayout {
  /// Each HUD line that shows a character, as wide as the HUD's box.
  std::vector<Rect> hud_lines;
  /// The slots of the items of every viewport's toolbar.
  std::vector<Rect> toolbar_items;
};

/// Where the UI laid out the HUD text: its camera's part of the window (a camera drawing
/// into a window part lays its UI out there) plus the box, one line per line step.
std::vector<Rect> hud_lines(af::ecs::World& world) {
  std::vector<Rect> lines;
  for (const auto& [box, text, target] :
       af::ecs::query<std::tuple<af::ui::ComputedNode, af::ui::Text, af::ui::UiTargetCamera>, af::ecs::With<hud::Hud>>(world)
           .items()) {
    float x = box.x, y = box.y;
    const auto* camera = world.get<af::render::Camera>(target.camera);
    const auto* window = camera ? std::get_if<af::render::WindowTarget>(&camera->target) : nullptr;
    if (window && camera->viewport)
      if (const auto* shown = world.get<af::window::Window>(window->window)) {
        const float scale = shown->resolution.scale_factor();
        x += static_cast<float>(camera->viewport->x) / scale;
        y += static_cast<float>(camera->viewport->y) / scale;
      }
    const float step = text.font_size * text.line_height;
    std::size_t from = 0;
    for (int line = 0; from <= text.text.size(); ++line) {
      const std::size_t end = std::min(text.text.find('\n', from), text.text.size());
      if (text.text.find_first_not_of(' ', from) < end)
        lines.push_back({{x, y + static_cast<float>(line) * step}, {x + box.width, y + static_cast<float>(line + 1) * step}});
      from = end + 1;
    }
  }
  return lines;
}

/// The toolbar slots of every viewport drawn in the last frame, as its toolbar lays them out.
std::vector<Rect> toolbar_items(af::ecs::World& world) {
  namespace viewport = velkora_editor::viewport;
  std::vector<Rect> items;
  const auto* registry = world.get_resource<viewport::ViewportToolbarRegistry>();
  if (!registry) return items;
  for (const auto& [entity, frame, visibility] :
       af::ecs::query<std::tuple<af::ecs::Entity, viewport::ViewportFrame, viewport::ViewportToolbarVisibility>>(world)
           .items()) {
    const std::optional<Rect> strip = viewport::toolbar_strip(frame.rect);
    if (!visibility.visible || !strip) continue;
    const std::vector<Rect> slots = registry->row(entity, world, strip->min).slots;
    items.insert(items.end(), slots.begin(), slots.end());
  }
  return items;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

/// The viewer's delegate noting, after each frame's GUI, where the viewport's texts and
/// toolbar lay.
class LayoutView final : public ViewDelegate {
public:
  LayoutView(ViewPlan plan, std::shared_ptr<ViewOutcome> outcome, std::shared_ptr<ViewportLayout> noted)
      : ViewDelegate(std::move(plan), std::move(outcome)), noted_(std::move(noted)) {}

  void configure_engine_app(af::app::App& app) override {
    ViewDelegate::configure_engine_app(app);
    app.add_systems(af::app::Last, af::app::system("note_viewport_layout", [noted = noted_](af::ecs::World& world) {
                      *noted = ViewportLayout{hud_lines(world), toolbar_items(world)};
                    }));
    // The cameras come with the scene's spawn: taken off in every frame, TAA draws none.
    app.add_systems(af::app::Update, af::app::system("take_temporal_anti_aliasing_off", [](af::ecs::World& world) {
                      tarvenapp_test::take_temporal_anti_aliasing_off(world);
                    }));
    // The picture holds on any machine: the HUD shows a step cost of 0.1 ms, whatever
    // the steps took, and the Log panel names the model as the command line would from
    // the checkout, "examples/humanoid.xml".
    app.add_systems(update::PostMultibodyUpdate,
                    af::app::system("pin_step_cost", [](af::ecs::World& world) {
                      tarvenapp_test::pin_step_cost(world, 1e-4F);
                    }).before("tarvenapp::hud::update_hud"));
    app.add_systems(af::app::Update, af::app::system("log_paths_from_the_checkout", [](af::ecs::World& world) {
                      tarvenapp_test::replace_in_log_panel(world, checkout_prefix(), "");
                    }));
  }

private:
  std::shared_ptr<ViewportLayout> noted_;
};

TEST(ViewRun, TheLastOfTheFramesIsSavedAsA1280By720PictureThatMatchesItsGolden) {
  const std::filesystem::path shot = output("view_humanoid.png");
  std::filesystem::remove(shot);
  const ViewArgs args = humanoid_args(shot);
  auto outcome = std::make_shared<ViewOutcome>();
  auto layout = std::make_shared<ViewportLayout>();
  app::TarvenApp(view_settings(args), std::make_unique<LayoutView>(view_plan(args), outcome, layout)).run();
  ASSERT_EQ(outcome->exit_code, 0);
  // Every HUD line ("nsteps", "step", "iter_u", "iter_e"; the viewer shows no frame rate)
  // is clear of the toolbar ("Free", "Display Mode: Default", "View Size").
  EXPECT_EQ(layout->hud_lines.size(), 4u);
  EXPECT_EQ(layout->toolbar_items.size(), 3u);
  for (const Rect& line : layout->hud_lines)
    for (const Rect& item : layout->toolbar_items)
      EXPECT_FALSE(overlap(line, item)) << "HUD line at y " << line.min.y << " under the toolbar item at x "
                                        << item.min.x << ", y " << item.min.y;
  const std::optional<af::image::Image> picture = app_framework_testing::read_png(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1280u);
  EXPECT_EQ(picture->height, 720u);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "tarvenapp", "view_humanoid"));
  // The editor's interactive layout: below the Log panel's last line, (360, 700) is an
  // empty spot of the panel. Its fill is sRGB (20, 20, 20); the GUI decodes it to linear
  // ((20/255 + 0.055) / 1.055)^2.4 = 0.00699 and the sRGB window encodes it back,
  // 1.055 · 0.00699^(1/2.4) − 0.055 = 20/255, so the pixel is (20, 20, 20) exactly.
  const std::size_t at = (std::size_t{700} * picture->width + 360) * 4;
  EXPECT_EQ(std::to_integer<int>(picture->data[at]), 20);
  EXPECT_EQ(std::to_integer<int>(picture->data[at + 1]), 20);
  EXPECT_EQ(std::to_integer<int>(picture->data[at + 2]), 20);
}

TEST(ViewRun, ASceneThatDoesNotLoadEndsACountedRunWithOne) {
  ViewArgs args = humanoid_args(output("view_missing.png"));
  args.model = (repository() / "examples" / "no_such_scene.xml").string();
  EXPECT_EQ(run_view(args), 1);
}

/// What a frame showed of a scene load: the Log panel's records as "{level} {text}", the
/// level as the panel shows it (" ERROR"), and the progress overlay's message line.
struct LoadShown {
  std::vector<std::string> panel;
  std::string overlay_message;
};

/// The viewer's delegate noting, at the end of every frame, what it showed of the load.
class LoadShownView final : public ViewDelegate {
public:
  LoadShownView(ViewPlan plan, std::shared_ptr<ViewOutcome> outcome, std::shared_ptr<LoadShown> noted)
      : ViewDelegate(std::move(plan), std::move(outcome)), noted_(std::move(noted)) {}

  void configure_engine_app(af::app::App& app) override {
    ViewDelegate::configure_engine_app(app);
    app.add_systems(af::app::Last, af::app::system("note_load_shown", [noted = noted_](af::ecs::World& world) {
                      if (const auto* panel = world.get_resource<velkora_editor::log::LogPanelState>()) {
                        noted->panel.clear();
                        for (std::size_t i = 0; i < panel->entries.size(); ++i)
                          noted->panel.push_back(panel->entries[i].level_text + " " + panel->entries[i].display_text);
                      }
                      for (const auto& [text] :
                           af::ecs::query<af::ui::Text, af::ecs::With<scene_progress::SceneSwitchProgressMessage>>(world)
                               .items())
                        noted->overlay_message = text.text;
                    }));
  }

private:
  std::shared_ptr<LoadShown> noted_;
};

bool holds(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
}

struct LoadFailureCase {
  const char* name;
  const char* model;
  /// What the loader's own error says.
  const char* cause;
};

class ViewLoadFailure : public testing::TestWithParam<LoadFailureCase> {};

/// simulation.log is `file` while it lives (TARVEN_SIMULATION_LOG).
class SimulationLogAt {
public:
  explicit SimulationLogAt(const std::filesystem::path& file) {
    setenv(velkora_editor::log::SIMULATION_LOG_VARIABLE, file.c_str(), 1);
  }
  ~SimulationLogAt() { unsetenv(velkora_editor::log::SIMULATION_LOG_VARIABLE); }
  SimulationLogAt(const SimulationLogAt&) = delete;
  SimulationLogAt& operator=(const SimulationLogAt&) = delete;
};

// A model whose mesh file is missing: the run ends with 1, both the Log panel and
// simulation.log hold the failure record at error and, right after it, the loader's own
// error naming the missing mesh, and the progress overlay's message line shows that error.
TEST_P(ViewLoadFailure, EndsTheRunWithOneAndLogsTheLoadersErrorNamingTheMissingFile) {
  ViewArgs args = humanoid_args(std::nullopt);
  args.model = std::filesystem::absolute(repository() / "testdata" / "tarvenapp" / "view" / GetParam().model).string();
  // simulation.log goes to a file of this case's own, as other viewer runs may write
  // theirs at the same time.
  const std::filesystem::path scratch = output(std::string("load_failure_") + GetParam().name);
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::filesystem::path log_file = scratch / "simulation.log";
  auto shown = std::make_shared<LoadShown>();
  auto outcome = std::make_shared<ViewOutcome>();
  {
    const SimulationLogAt log_at(log_file);
    app::TarvenApp(view_settings(args), std::make_unique<LoadShownView>(view_plan(args), outcome, shown)).run();
  }
  EXPECT_EQ(outcome->exit_code, 1);
  const std::vector<std::string>& panel = shown->panel;

  const auto failed = std::ranges::find(panel, " ERROR [VSD-ERROR] Scene loading failed");
  ASSERT_NE(failed, panel.end()) << testing::PrintToString(panel);
  ASSERT_NE(failed + 1, panel.end());
  EXPECT_TRUE(failed[1].starts_with(" ERROR ")) << failed[1];
  EXPECT_NE(failed[1].find(GetParam().cause), std::string::npos) << failed[1];
  EXPECT_NE(failed[1].find("assets/base_4.obj"), std::string::npos) << failed[1];

  const std::vector<std::string> lines = velkora_editor_testing::untimed_lines(log_file);
  const auto in_file = std::ranges::find_if(
      lines, [](const std::string& line) { return line.ends_with("[VSD-ERROR] Scene loading failed"); });
  ASSERT_NE(in_file, lines.end()) << testing::PrintToString(lines);
  ASSERT_NE(in_file + 1, lines.end());
  EXPECT_NE(in_file[1].find(GetParam().cause), std::string::npos) << in_file[1];
  EXPECT_NE(in_file[1].find("assets/base_4.obj"), std::string::npos) << in_file[1];
  EXPECT_FALSE(holds(lines, "scene spawned")) << "nothing was shown";

  EXPECT_EQ(shown->overlay_message, failed[1].substr(std::string(" ERROR ").size()))
      << "the overlay's message line is the loader's error";
}

INSTANTIATE_TEST_SUITE_P(Models, ViewLoadFailure,
                         testing::Values(LoadFailureCase{"Mjcf", "missing_mesh.xml", "was not found"},
                                         LoadFailureCase{"SceneDescriptor", "missing_mesh.json", "Path not found: "}),
                         [](const auto& info) { return std::string(info.param.name); });

const tarvensim_core::data::kinematics::DofKinematics& dofs(const tarvensim::SceneInstance& instance) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(instance.state);
}

/// What world 0 was given and where its torso ended.
struct SimulatedTime {
  std::chrono::nanoseconds summed{0};
  std::uint32_t steps = 0;
  std::optional<tarvensim_hl::model::Pose> torso;
  std::vector<float> dof_pos;
};

/// The viewer's delegate noting after each frame's simulation what world 0 has been
/// handed and where its torso is (on the manual clock no frame budget cuts a tick short).
class TimedView final : public ViewDelegate {
public:
  TimedView(ViewPlan plan, std::shared_ptr<ViewOutcome> outcome, std::shared_ptr<SimulatedTime> noted)
      : ViewDelegate(std::move(plan), std::move(outcome)), noted_(std::move(noted)) {}

  void configure_engine_app(af::app::App& app) override {
    ViewDelegate::configure_engine_app(app);
    app.add_systems(update::PostMultibodyUpdate,
                    af::app::system("note_world_0", [noted = noted_](af::ecs::World& world) {
                      const auto& sim = world.resource<tarvensim::TarvenSim>();
                      // No editor: every frame with a world ticks it by the frame's delta.
                      if (sim.instances.instances.empty()) return;
                      const tarvensim::SceneInstance& world0 = sim.instances.instances[0];
                      noted->summed += world.resource<af::app::Time>().delta;
                      noted->steps = tarvenapp_test::steps_of(world0);
                      noted->dof_pos = dofs(world0).dof_pos;
                      noted->torso = tarvensim_hl::model::SceneTreeViewer(*sim.model)
                                         .get_link_by_name("torso")
                                         .get_pose(world0.state);
                    }));
  }
private:
  std::shared_ptr<SimulatedTime> noted_;
};

TEST(ViewRun, WorldZeroTakesTheWholeStepsOfTheSummedDeltasExactlyAsTheModelSteppedDirectly) {
  const ViewArgs args = humanoid_args(output("view_timed.png"));
  auto noted = std::make_shared<SimulatedTime>();
  app::TarvenApp(view_settings(args),
                 std::make_unique<TimedView>(view_plan(args), std::make_shared<ViewOutcome>(), noted))
      .run();
  ASSERT_TRUE(noted->torso) << "the humanoid never spawned";
  EXPECT_EQ(noted->summed.count() % 16'666'700, 0) << "every frame one manual step";

  // The model compiled on its own, from the file.
  tarvensim::TarvenSim direct = tarvenapp_test::sim_of(tarvenapp_test::humanoid_model());
  // The simulator keeps its step as whole nanoseconds (5 ms for the humanoid's 0.005 s).
  const tarvensim::Duration timestep =
      *tarvensim::Duration::from_secs_f32(direct.model->store().get<tarvensim_core::model::options::Options>().timestep);
  const std::int64_t step_ns = static_cast<std::int64_t>(timestep.secs) * 1'000'000'000 + timestep.nanos;
  EXPECT_EQ(noted->steps, noted->summed.count() / step_ns);
  for (std::uint32_t i = 0; i < noted->steps; ++i) ASSERT_TRUE(direct.step().has_value());
  // Both read the link poses the last step left (the kinematics of the state before it).
  const tarvensim_hl::model::Pose torso =
      tarvensim_hl::model::SceneTreeViewer(*direct.model).get_link_by_name("torso").get_pose(direct.instances.instances[0].state);
  EXPECT_EQ(noted->torso->position, torso.position);
  EXPECT_EQ(noted->torso->rotation.coeffs(), torso.rotation.coeffs());
  EXPECT_EQ(noted->dof_pos, dofs(direct.instances.instances[0]).dof_pos);
}

}  // namespace
}  // namespace tarvenapp::view
