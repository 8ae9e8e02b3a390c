// The simulation frame: where its schedules run, when the simulator ticks and how many
// steps the manual clock's frames give, the editor's pause, single step and stop, joint
// edits, and the catch around the tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/messages.hpp"
#include "support/sim_app.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/analyzer/analysis_report.hpp"
#include "tarvenapp/analyzer/panic_analyzer_plugin.hpp"
#include "tarvenapp/event/joint_values_changed.hpp"
#include "tarvenapp/update/schedules.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/events.hpp"

namespace tarvenapp_test {
namespace {

using tarvensim::Duration;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;
namespace editor_event = velkora_editor::event;

std::vector<float>& dof_pos(tarvensim::SceneInstance& instance) {
  return instance.state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_pos;
}
tarvensim_hl::model::Pose torso_pose(SimApp& app, std::size_t world = 0) {
  return tarvensim_hl::model::SceneTreeViewer(*app.sim().model).get_link_by_name("torso").get_pose(app.instance(world).state);
}

TEST(SimulationSchedules, RunRightAfterUpdateInTheFrameOrder) {
  SimApp app(sim_of(arm_model()));
  const auto& order = app.app.main_schedule_order().frame;
  const auto update = std::ranges::find(order, "Update");
  ASSERT_NE(update, order.end());
  ASSERT_GE(order.end() - update, 3);
  EXPECT_EQ(update[1], "MultibodyUpdate");
  EXPECT_EQ(update[2], "PostMultibodyUpdate");
  EXPECT_EQ(update[3], "PostUpdate");
}

TEST(SimulationSchedules, AnOrderWithoutUpdateFaults) {
  af::app::App app;
  std::erase(app.main_schedule_order().frame, "Update");
  try {
    app.add_plugins(tarvenapp::update::MultibodySimulatePlugin{});
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Expected Update to exist");
  }
}

// Without an editor (the render service) every frame hands its 10 ms to the worlds:
// the humanoid's 5 ms step runs twice a frame and its simulated clock keeps pace with
// the frames; meanwhile the free-falling torso drops.
TEST(SimulationTick, WithoutAnEditorEveryFrameAdvancesEveryWorldByItsDelta) {
  SimApp app(sim_of(humanoid_model(), 2));
  const float start_height = torso_pose(app).position.z();
  app.frames(10);
  for (std::size_t world = 0; world < 2; ++world) {
    EXPECT_EQ(app.instance(world).sim_time, Duration::from_millis(100)) << world;
    EXPECT_EQ(steps_of(app.instance(world)), 20u) << world;
  }
  // 0.1 s of free fall from rest: ½·g·t² ≈ 4.9 cm (explicit steps fall a step's worth more).
  const float drop = start_height - torso_pose(app).position.z();
  EXPECT_NEAR(drop, 0.5f * 9.81f * 0.01f, 0.006f);
}

struct ManualClockCase {
  const char* name;
  std::chrono::nanoseconds frame;
  int frames;
  /// Every step overruns the frame budget, as on a machine too slow for real time.
  bool slow;
  std::uint32_t steps;
  /// The time handed in and not yet simulated.
  Duration carried;
};

class ManualClock : public testing::TestWithParam<ManualClockCase> {};

// The humanoid's 5 ms step under a manual clock: after n frames of S the world has
// taken floor(n·S / 5 ms) steps, counted in whole nanoseconds, and holds the rest.
TEST_P(ManualClock, EveryWorldTakesTheWholeStepsOfItsFramesAndCarriesTheRest) {
  const ManualClockCase& clock = GetParam();
  SimApp app(sim_of(humanoid_model()), clock.frame);
  if (clock.slow) app.instance().frame_budget = Duration{};
  app.frames(clock.frames);
  EXPECT_EQ(steps_of(app.instance()), clock.steps);
  EXPECT_EQ(app.instance().sim_time, Duration::make(0, std::uint64_t{clock.steps} * 5'000'000));
  EXPECT_EQ(app.instance().pending_time, clock.carried);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ManualClock,
    testing::Values(ManualClockCase{"AMultipleOfTheStep", std::chrono::milliseconds{10}, 10, false, 20, {}},
                    // 30 · 16 666 700 ns = 500 001 000 ns: 3 or 4 steps a frame.
                    ManualClockCase{"NotAMultiple", std::chrono::nanoseconds(16'666'700), 30, false, 100, {0, 1'000}},
                    // 7 + 7 + 7 ms: 1, 1 and 2 steps; each frame on its own would give 3.
                    ManualClockCase{"TheRemainderCarried", std::chrono::milliseconds(7), 3, false, 4, {0, 1'000'000}},
                    ManualClockCase{"ShorterThanAStep", std::chrono::milliseconds(3), 5, false, 3, {}},
                    // 120 · 0.0166667 s / 5 ms = 400.0008: the 400 steps of the viewer's counted run.
                    ManualClockCase{"SlowFrames", std::chrono::nanoseconds(16'666'700), 120, true, 400, {0, 4'000}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EditorCase {
  const char* name;
  PlayState state;
  bool paused;
  std::uint32_t steps_after_ten_frames;
};

class TickUnderEditor : public testing::TestWithParam<EditorCase> {};

TEST_P(TickUnderEditor, TicksOnlyWhilePlayingAndNotPaused) {
  SimApp app(sim_of(humanoid_model()));
  app.app.insert_resource(editor(GetParam().state, GetParam().paused));
  app.frames(10);
  EXPECT_EQ(steps_of(app.instance()), GetParam().steps_after_ten_frames);
}

INSTANTIATE_TEST_SUITE_P(States, TickUnderEditor,
                         testing::Values(EditorCase{"Playing", PlayState::Playing, false, 20},
                                         EditorCase{"PlayingPaused", PlayState::Playing, true, 0},
                                         EditorCase{"Editing", PlayState::Editor, false, 0},
                                         EditorCase{"EditingPaused", PlayState::Editor, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulationTick, PauseStateChangedSetsEveryWorldsPauseSwitch) {
  SimApp app(sim_of(humanoid_model(), 3));
  for (const bool paused : {true, false}) {
    af::ecs::trigger(app.app.world(), editor_event::PauseStateChanged{paused});
    for (std::size_t world = 0; world < 3; ++world) EXPECT_EQ(app.instance(world).paused, paused) << world;
  }
}

// Paused, a frame does nothing; each StepNextFrame advances every world by exactly one
// time step and leaves its link poses consistent with its joint coordinates.
TEST(SimulationTick, StepNextFrameAdvancesEveryWorldByOneStepWithKinematics) {
  SimApp app(sim_of(humanoid_model(), 2));
  app.app.insert_resource(editor(PlayState::Playing, true));
  app.frames(3);
  EXPECT_EQ(steps_of(app.instance()), 0u);
  for (int step = 1; step <= 3; ++step) {
    af::ecs::trigger(app.app.world(), editor_event::StepNextFrame{});
    app.frames(1);
    for (std::size_t world = 0; world < 2; ++world) {
      EXPECT_EQ(steps_of(app.instance(world)), static_cast<std::uint32_t>(step));
      EXPECT_EQ(app.instance(world).sim_time, Duration::from_millis(5 * step));
    }
  }
  tarvensim_core::data::InstanceState recomputed = app.instance().state;
  tarvensim::simulator::forward_kinematic(*app.sim().model, recomputed);
  const auto viewer = tarvensim_hl::model::SceneTreeViewer(*app.sim().model);
  const auto stepped = viewer.get_link_by_name("left_shin").get_pose(app.instance().state);
  const auto expected = viewer.get_link_by_name("left_shin").get_pose(recomputed);
  EXPECT_TRUE(stepped.position.isApprox(expected.position, 1e-6f));
  EXPECT_TRUE(stepped.rotation.isApprox(expected.rotation, 1e-6f));
}

TEST(SimulationTick, StoppingResetsEveryWorldAndPlayingAgainDoesNot) {
  SimApp app(sim_of(humanoid_model(), 2));
  const std::vector<float> initial = dof_pos(app.instance());
  app.frames(5);
  ASSERT_NE(dof_pos(app.instance(1)), initial);
  af::ecs::trigger(app.app.world(), editor_event::PlayStateChanged{PlayState::Playing});
  EXPECT_EQ(steps_of(app.instance()), 10u);
  af::ecs::trigger(app.app.world(), editor_event::PlayStateChanged{PlayState::Editor});
  for (std::size_t world = 0; world < 2; ++world) {
    EXPECT_EQ(dof_pos(app.instance(world)), initial) << world;
    EXPECT_EQ(app.instance(world).sim_time, Duration{}) << world;
    EXPECT_EQ(steps_of(app.instance(world)), 0u) << world;
  }
}

// Joint edits arrive as messages: the frame that has any runs forward kinematics once
// and consumes them all, so a frame after it with none leaves the poses alone.
TEST(SimulationTick, JointEditsOfAFrameGiveOneForwardKinematicsPass) {
  SimApp app(sim_of(humanoid_model()));
  app.app.insert_resource(editor(PlayState::Editor, false));
  app.frames(1);
  const float height = torso_pose(app).position.z();
  dof_pos(app.instance())[2] += 1.0f;  // the floating base's z
  auto& messages = app.app.world().resource<af::ecs::Messages<tarvenapp::event::JointValuesChanged>>();
  messages.write({});
  messages.write({});
  app.frames(1);
  EXPECT_NEAR(torso_pose(app).position.z(), height + 1.0f, 1e-5f);
  dof_pos(app.instance())[2] += 1.0f;
  app.frames(1);
  EXPECT_NEAR(torso_pose(app).position.z(), height + 1.0f, 1e-5f) << "no message, no pass";
}

/// The humanoid with a negative time step: every tick and step faults.
tarvensim::TarvenSim broken_sim() {
  tarvensim::TarvenSim sim = sim_of(humanoid_model());
  sim.model->store_mut().try_get_mut<tarvensim_core::model::options::Options>()->timestep = -0.005f;
  return sim;
}

/// The fault of every tick and step of `broken_sim`.
constexpr const char* kBrokenCause = "timestep -0.005 has no duration";

TEST(SimulationPanic, ATickThatFaultsEveryFrameIsLoggedWithTheFaultAndAnnouncedEveryFrame) {
  SimApp app(broken_sim());
  tarven_log_testing::LogCapture log;
  app.frames(4);
  EXPECT_EQ(count_of(log.text(), fmt::format("tarvenapp::update|error|simulation stopped: {}\n", kBrokenCause)), 4)
      << log.text();
  EXPECT_EQ(*app.panic_causes, std::vector<std::string>(4, kBrokenCause));
  EXPECT_EQ(app.app.world().resource<af::app::Time>().elapsed, std::chrono::milliseconds(40)) << "frames go on";
}

TEST(SimulationPanic, AWorldTheTickLeavesNonFiniteIsAPanicWithTheInstabilityMessage) {
  SimApp app(sim_of(humanoid_model()));
  app.instance().state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel[8] = NAN;
  tarven_log_testing::LogCapture log;
  app.frames(1);
  // The humanoid's 5 ms step: the frame's first step already leaves the world non-finite.
  const std::string cause = "world 0 is unstable after step 1: DOF 0 is not finite";
  EXPECT_EQ(count_of(log.text(), "tarvenapp::update|error|simulation stopped: " + cause + "\n"), 1) << log.text();
  EXPECT_EQ(*app.panic_causes, std::vector<std::string>{cause});
}

TEST(SimulationPanic, ASingleStepThatFaultsIsLoggedWithTheFaultAndAnnouncedOnce) {
  SimApp app(broken_sim());
  app.app.insert_resource(editor(PlayState::Playing, true));
  tarven_log_testing::LogCapture log;
  af::ecs::trigger(app.app.world(), editor_event::StepNextFrame{});
  EXPECT_EQ(count_of(log.text(), fmt::format("tarvenapp::update|error|simulation stopped: {}\n", kBrokenCause)), 1)
      << log.text();
  EXPECT_EQ(*app.panic_causes, std::vector<std::string>{kBrokenCause});
}

// Playing in the editor, a test-only system sets a DOF velocity to NaN before the third
// frame's tick; that tick's first step (the fifth: two 5 ms steps a 10 ms frame) leaves
// the world non-finite. The error names world, step and DOF, and the panic analyzer's
// report carries the same cause.
TEST(SimulationPanic, AWorldTurnedNonFiniteInPlayModeStopsWithItsCauseForTheLogAndTheAnalyzer) {
  SimApp app(sim_of(humanoid_model()));
  app.app.insert_resource(editor(PlayState::Playing, false));
  app.app.add_plugins(tarvenapp::analyzer::PanicAnalyzerPlugin{});
  app.app.add_systems(af::app::Update,
                      af::app::system("poison_a_dof_velocity", [](af::app::ResMut<tarvensim::TarvenSim> sim,
                                                                  af::app::Local<int> frame) {
                        if (++*frame != 3) return;
                        sim->instances.instances.front()
                            .state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()
                            ->dof_vel[8] = NAN;
                      }));
  tarven_log_testing::LogCapture log;
  app.frames(3);
  const std::string cause = "world 0 is unstable after step 5: DOF 0 is not finite";
  EXPECT_EQ(count_of(log.text(), "tarvenapp::update|error|simulation stopped: " + cause + "\n"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "simulation stopped"), 1) << "the frames before were stable";
  const auto& report = app.app.world().resource<tarvenapp::analyzer::AnalysisReport>();
  EXPECT_EQ(report.cause, cause);
  ASSERT_TRUE(report.report.has_value());
  EXPECT_FALSE(report.report->empty()) << "the NaN velocities are blamed on links";
}

}  // namespace
}  // namespace tarvenapp_test
