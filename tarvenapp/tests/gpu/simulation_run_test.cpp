// The simulation frame inside `TarvenApp::run` (headless): the example humanoid,
// installed by the delegate's `setup`, ticked, paused, stepped, stopped and edited, and
// a tick that faults every frame. Frames last 10 ms of a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/time.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "support/scripted_delegate.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/analyzer/analysis_report.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/event/joint_values_changed.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/events.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using tarvensim::TarvenSim;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;
namespace editor_event = velkora_editor::event;

TarvenSim& sim(af::ecs::World& world) { return world.resource<TarvenSim>(); }
std::uint32_t steps(af::ecs::World& world, std::size_t instance = 0) {
  return steps_of(sim(world).instances.instances.at(instance));
}
std::vector<float>& dof_pos(af::ecs::World& world, std::size_t instance = 0) {
  return sim(world)
      .instances.instances.at(instance)
      .state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()
      ->dof_pos;
}
float torso_height(af::ecs::World& world) {
  return tarvensim_hl::model::SceneTreeViewer(*sim(world).model)
      .get_link_by_name("torso")
      .get_pose(sim(world).instances.instances.front().state)
      .position.z();
}

/// A headless run of `frames` frames whose delegate installs two humanoid worlds (and
/// `editor` when given) in `setup` and calls `update(world, frame)` in each update; with
/// `causes`, the causes its `on_panic` received go there.
std::vector<std::string> run(int frames, std::optional<Editor> editor,
                             std::function<void(af::ecs::World&, int)> update, TarvenSim (*make)() = nullptr,
                             std::vector<std::string>* causes = nullptr, tarvenapp::app::AppSettings settings = {}) {
  DelegateScript script;
  script.frames = frames;
  script.configure = [](af::app::App& app) {
    app.world().init_resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::milliseconds{10};
  };
  script.setup = [editor, make](af::ecs::World& world) {
    world.insert_resource(make ? make() : sim_of(humanoid_model(), 2));
    if (editor) world.insert_resource(*editor);
  };
  script.update = std::move(update);
  const auto calls = script.calls;
  const auto panic_causes = script.panic_causes;
  settings.headless = true;
  tarvenapp::app::TarvenApp(std::move(settings), scripted(std::move(script))).run();
  if (causes) *causes = *panic_causes;
  return *calls;
}

// An update sees the ticks of the frames before it: 10 ms each, two 5 ms steps.
TEST(SimulationRun, WithoutAnEditorEveryFrameTicksEveryWorld) {
  std::vector<std::uint32_t> seen;
  run(6, std::nullopt, [&](af::ecs::World& world, int) { seen.push_back(steps(world, 1)); });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 2, 4, 6, 8, 10}));
}

TEST(SimulationRun, PausedNothingTicksAndAStepNextFrameStepsOnceWithKinematics) {
  std::vector<std::uint32_t> seen;
  bool consistent = false;
  run(6, editor(PlayState::Playing, true), [&](af::ecs::World& world, int frame) {
    seen.push_back(steps(world));
    if (frame == 3) af::ecs::trigger(world, editor_event::StepNextFrame{});
    if (frame != 5) return;
    tarvensim_core::data::InstanceState recomputed = sim(world).instances.instances.front().state;
    tarvensim::simulator::forward_kinematic(*sim(world).model, recomputed);
    const auto view = tarvensim_hl::model::SceneTreeViewer(*sim(world).model);
    const auto shin = view.get_link_by_name("right_shin");
    consistent = shin.get_pose(recomputed).position.isApprox(
        shin.get_pose(sim(world).instances.instances.front().state).position, 1e-6f);
  });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_TRUE(consistent);
}

TEST(SimulationRun, StoppingTheEditorResetsEveryWorld) {
  std::vector<float> initial;
  bool reset = false;
  run(5, editor(PlayState::Playing, false), [&](af::ecs::World& world, int frame) {
    if (frame == 1) initial = dof_pos(world, 1);
    if (frame != 4) return;
    world.resource<Editor>().play_state = PlayState::Editor;
    af::ecs::trigger(world, editor_event::PlayStateChanged{PlayState::Editor});
    reset = dof_pos(world, 0) == initial && dof_pos(world, 1) == initial && steps(world, 1) == 0;
  });
  EXPECT_TRUE(reset);
}

TEST(SimulationRun, TwoJointEditsInAFrameGiveOneKinematicsPass) {
  std::vector<float> heights;
  run(4, editor(PlayState::Editor, false), [&](af::ecs::World& world, int frame) {
    heights.push_back(torso_height(world));
    if (frame > 2) return;
    dof_pos(world)[2] += 1.0f;  // the floating base's height
    if (frame == 2) return;  // an edit without a message is not shown
    auto& messages = world.resource<af::ecs::Messages<tarvenapp::event::JointValuesChanged>>();
    messages.write({});
    messages.write({});
  });
  ASSERT_EQ(heights.size(), 4u);
  EXPECT_NEAR(heights[1], heights[0] + 1.0f, 1e-5f);
  EXPECT_EQ(heights[2], heights[1]);
  EXPECT_EQ(heights[3], heights[1]);
}

TarvenSim broken_humanoid() {
  TarvenSim broken = sim_of(humanoid_model());
  broken.model->store_mut().try_get_mut<tarvensim_core::model::options::Options>()->timestep = -0.005f;
  return broken;
}

TEST(SimulationRun, ATickThatFaultsEveryFrameIsLoggedAndAnnouncedEachFrameAndTheRunGoesOn) {
  tarven_log_testing::LogCapture log;
  const auto calls = run(5, std::nullopt, {}, &broken_humanoid);
  EXPECT_EQ(std::ranges::count(calls, "update"), 5);
  EXPECT_EQ(std::ranges::count(calls, "panic"), 5);
  EXPECT_EQ(count_of(log.text(), "tarvenapp::update|error|simulation stopped: timestep -0.005 has no duration\n"), 5);
  // Each frame's panic comes after its update.
  std::vector<long> updates_before_panic;
  for (auto at = calls.begin(); at != calls.end(); ++at)
    if (*at == "panic") updates_before_panic.push_back(std::count(calls.begin(), at, "update"));
  EXPECT_EQ(updates_before_panic, (std::vector<long>{1, 2, 3, 4, 5}));
}

// Playing, the delegate's update sets a DOF velocity to NaN in frame 3; the next step
// leaves world 0 non-finite. The error, the delegate's `on_panic` and the panic analyzer
// all get the instability message naming world, step and DOF. (Nothing stops playback
// here, so every later tick panics again.)
TEST(SimulationRun, AWorldTurnedNonFiniteInPlayModeStopsWithItsCauseForTheLogTheDelegateAndTheAnalyzer) {
  tarven_log_testing::LogCapture log;
  std::uint32_t poisoned_after = 0;
  std::string analyzed;
  std::vector<std::string> causes;
  tarvenapp::app::AppSettings settings;
  settings.panic_analyzer = true;
  run(
      5, editor(PlayState::Playing, false),
      [&](af::ecs::World& world, int frame) {
        if (frame == 3) {
          poisoned_after = steps(world);
          sim(world).instances.instances.front().state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()
              ->dof_vel[8] = NAN;
        }
        // The next frame's update, before its tick panics again.
        if (frame == 4) analyzed = world.resource<tarvenapp::analyzer::AnalysisReport>().cause;
      },
      nullptr, &causes, std::move(settings));
  ASSERT_GT(poisoned_after, 0u);
  const std::string cause =
      "world 0 is unstable after step " + std::to_string(poisoned_after + 1) + ": DOF 0 is not finite";
  EXPECT_NE(log.text().find("tarvenapp::update|error|simulation stopped: " + cause + "\n"), std::string::npos)
      << log.text();
  ASSERT_FALSE(causes.empty());
  EXPECT_EQ(causes.front(), cause);
  EXPECT_EQ(analyzed, cause);
}

}  // namespace
}  // namespace tarvenapp_test
