// Stepping one world: frame counting, the step-cost window and pooled scratch.

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace {

using namespace front_world;
using tarvensim::plugins::frame::FrameData;
using tarvensim_core::data::InstanceState;

// Checks what a step leaves in a world's state. FrameData is first fed costs by hand, to fix the
// window's length, order and mean, and is then read back after real steps, which create it on
// first use. The later tests step one Model from several worlds, on threads or through a shared
// Stepper, and compare joint positions with a world stepped alone. The Model is shared and
// constant; what changes is kept in each InstanceState.
const std::vector<float>& dof_pos(const InstanceState& state) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state).dof_pos;
}

// Costs 1 to 61 push the first one out, leaving 2 to 61, whose mean is (2 + 61) / 2 = 31.5.
TEST(FrameData, CostWindowKeepsTheLastSixtyAndTheirMean) {
  FrameData frame;
  for (int i = 1; i <= 61; ++i) frame.update_frame_cost(static_cast<float>(i));
  ASSERT_EQ(frame.step_costs().size(), 60u);
  EXPECT_EQ(frame.step_costs().front(), 2.0f);
  EXPECT_EQ(frame.last_cost, 61.0f);
  EXPECT_NEAR(frame.mean_cost, 31.5f, 1e-4f);
}

// 250 updates pass through the window of 60 more than four times, so an order that breaks only
// after a wrap would show.
TEST(FrameData, CostWindowStaysInOrderOverManyTurns) {
  FrameData frame;
  for (int i = 1; i <= 250; ++i) {
    frame.update_frame_cost(static_cast<float>(i));
    const std::span<const float> costs = frame.step_costs();
    ASSERT_EQ(costs.size(), static_cast<std::size_t>(std::min(i, 60)));
    for (std::size_t k = 0; k < costs.size(); ++k) {
      // Oldest first: after update 250 entry 0 is 250 - 60 + 1 = 191 and entry 59 is 250. Before
      // the window is full, as at update 3, entry 0 is 1.
      ASSERT_EQ(costs[k], static_cast<float>(i - static_cast<int>(costs.size()) + 1 + static_cast<int>(k))) << i;
    }
  }
  EXPECT_EQ(frame.last_cost, 250.0f);
}

TEST(Simulator, FirstStepCreatesTheFrameRecord) {
  const Model model = compiled(hinge_chain(2));
  InstanceState state = tarvensim_hl::model::make_data(model);
  ASSERT_FALSE(state.contains<FrameData>());
  tarvensim::simulator::step(model, state);
  const FrameData& frame = state.get<FrameData>();
  EXPECT_EQ(frame.frame, 1u);
  ASSERT_EQ(frame.step_costs().size(), 1u);
  EXPECT_EQ(frame.mean_cost, frame.last_cost);
  EXPECT_EQ(frame.last_cost, frame.step_costs().front());
  // The start time is held only while a step runs; one left behind would mean the step was never
  // closed.
  EXPECT_FALSE(frame.step_start.has_value());
}

TEST(Simulator, SixtyOneStepsFillTheWindow) {
  const Model model = compiled(hinge_chain(2));
  InstanceState state = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 61; ++i) tarvensim::simulator::step(model, state);
  const FrameData& frame = state.get<FrameData>();
  EXPECT_EQ(frame.frame, 61u);
  ASSERT_EQ(frame.step_costs().size(), 60u);
  const std::span<const float> costs = frame.step_costs();
  const float sum = std::accumulate(costs.begin(), costs.end(), 0.0f);
  // Costs are measured times, so their size is unknown here and the tolerance is a thousandth of
  // the mean itself.
  EXPECT_NEAR(frame.mean_cost, sum / 60.0f, 1e-3f * sum / 60.0f);
}

TEST(Simulator, NoStepMetricWhileTheProfilerIsOff) {
  ::setenv("VELKORA_PROFILER", "0", 1);
  const Model model = compiled(hinge_chain(1));
  InstanceState state = tarvensim_hl::model::make_data(model);
  // Compared with the count from before, not with zero, because the cache is reached globally and
  // may already hold entries.
  const std::size_t before = velkora_profiler::custom_metrics::enable::get_metrics_cache().len();
  for (int i = 0; i < 3; ++i) tarvensim::simulator::step(model, state);
  EXPECT_EQ(velkora_profiler::custom_metrics::enable::get_metrics_cache().len(), before);
  // Turning the profiler off silences its metrics only; the world's own cost window still fills.
  EXPECT_EQ(state.get<FrameData>().step_costs().size(), 3u);
}

// The record appears with the first step, so code that reads it from a world only posed so far
// must allow for its absence.
TEST(Simulator, ForwardKinematicsLeavesNoFrameRecord) {
  const Model model = compiled(hinge_chain(2));
  InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::forward_kinematic(model, state);
  EXPECT_FALSE(state.contains<FrameData>());
}

// The default model carries no pipelines, and both entry points fault on that lookup, naming the
// type they miss.
TEST(Simulator, ModelWithoutPipelinesFaults) {
  const Model model = Model::default_model();
  InstanceState state;
  EXPECT_EQ(fault_message([&] { tarvensim::simulator::step(model, state); }),
            "Type not found: \"tarvensim_hl::pipeline::Pipelines\"");
  EXPECT_EQ(fault_message([&] { tarvensim::simulator::forward_kinematic(model, state); }),
            "Type not found: \"tarvensim_hl::pipeline::Pipelines\"");
}

TEST(Simulator, ThreadsSteppingTheirOwnWorldsAgreeWithSerialStepping) {
  const Model model = compiled(boxes_on_plane(3));
  InstanceState reference = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 100; ++i) tarvensim::simulator::step(model, reference);

  InstanceState a = tarvensim_hl::model::make_data(model);
  InstanceState b = tarvensim_hl::model::make_data(model);
  auto run = [&](InstanceState& state) {
    for (int i = 0; i < 100; ++i) tarvensim::simulator::step(model, state);
  };
  // std::thread copies its arguments; std::ref makes each thread step the caller's world, which is
  // read after the joins.
  std::thread ta(run, std::ref(a));
  std::thread tb(run, std::ref(b));
  ta.join();
  tb.join();
  // Exact equality is meant: threads must not change the order of the float operations within a
  // world.
  EXPECT_EQ(dof_pos(a), dof_pos(reference));
  EXPECT_EQ(dof_pos(b), dof_pos(reference));
}

TEST(Stepper, WorldsSharingOneStepperMatchWorldsSteppedAlone) {
  const Model model = compiled(boxes_on_plane(3));
  InstanceState reference = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 100; ++i) tarvensim::simulator::step(model, reference);

  // The worlds take turns on one scratch: nothing one leaves there may reach the other.
  InstanceState a = tarvensim_hl::model::make_data(model);
  InstanceState b = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::Stepper stepper(model);
  for (int i = 0; i < 100; ++i) {
    stepper.step(a);
    stepper.step(b);
  }
  EXPECT_EQ(dof_pos(a), dof_pos(reference));
  EXPECT_EQ(dof_pos(b), dof_pos(reference));
  // The stepper ran 200 steps in total, yet each world counts its own 100, because the counter
  // belongs to the state and not to the stepper.
  EXPECT_EQ(a.get<FrameData>().frame, 100u);
  EXPECT_EQ(b.get<FrameData>().frame, 100u);
}

}  // namespace
