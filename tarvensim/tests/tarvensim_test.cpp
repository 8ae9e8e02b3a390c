// The simulator resource: real-time ticking, stepping, resets and keyframes over
// many worlds.

#include <thread>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"

namespace tarvensim_test {

namespace {

using namespace front_world;
using tarvensim::Duration;
using tarvensim::SceneInstance;
using tarvensim::TarvenSim;
using tarvensim::plugins::frame::FrameData;
using tarvensim_core::data::InstanceState;
using vsd::keyframe::Keyframe;

// Drives TarvenSim, which holds one model and a list of worlds made from it, through its whole
// life: set the model, allocate worlds, tick or step them, reset, apply keyframes, clear. tick
// turns real time into whole time steps within a budget, while step advances worlds directly.
// Results are read from the worlds themselves: clocks from SceneInstance, and joint values,
// controls and frame counts from its InstanceState. Misuse, such as allocating without a model, is
// expected to fault, while an unsuitable keyframe comes back as an error text.
const std::vector<float>& dof_pos(const InstanceState& state) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state).dof_pos;
}
const std::vector<float>& dof_vel(const InstanceState& state) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state).dof_vel;
}
const std::vector<float>& ctrls(const InstanceState& state) {
  return tarvensim_core::query::query<const tarvensim_actuator::low::data::ActuatorData&>(state).ctrls;
}
// A world that has not stepped since it was made or reset has no frame record, which counts as
// frame 0 here.
std::uint32_t frame_of(const SceneInstance& instance) {
  const auto* frame = instance.state.try_get<FrameData>();
  return frame == nullptr ? 0 : frame->frame;
}

/// A resource holding `actuated_chain(links)` at a 10 ms step and `worlds` worlds.
TarvenSim sim_with(std::size_t worlds, int links = 2) {
  TarvenSim sim;
  // The model must come first, since alloc_instance faults without one.
  sim.set_model(compiled(actuated_chain(links, 0.01f)));
  for (std::size_t i = 0; i < worlds; ++i) sim.alloc_instance();
  return sim;
}

TEST(TarvenSim, TickStepsWholeTimeStepsAndCarriesTheRest) {
  TarvenSim sim = sim_with(2);
  // The default budget is 16 ms of computing per tick, written as seconds and nanoseconds.
  EXPECT_EQ(sim.instances.instances[0].frame_budget, (Duration{0, 16'000'000}));
  // A budget no loaded machine overruns: the counts below follow from the clocks alone.
  for (SceneInstance& world : sim.instances.instances) world.frame_budget = Duration{3600, 0};
  sim.instances.instances[1].paused = true;
  // 25 ms at a 10 ms step gives two steps and leaves 5 ms pending. The next tick of 5 ms completes
  // a third step and leaves nothing.
  sim.tick(Duration::from_millis(25));
  const SceneInstance& running = sim.instances.instances[0];
  EXPECT_EQ(frame_of(running), 2u);
  EXPECT_EQ(running.pending_time, Duration::from_millis(5));
  EXPECT_EQ(running.sim_time, Duration::from_millis(20));
  sim.tick(Duration::from_millis(5));
  EXPECT_EQ(frame_of(running), 3u);
  EXPECT_EQ(running.pending_time, Duration{});
  EXPECT_EQ(running.sim_time, Duration::from_millis(30));

  const SceneInstance& paused = sim.instances.instances[1];
  EXPECT_EQ(frame_of(paused), 0u);
  // A paused world does not even collect pending time, so it has no backlog to catch up on when it
  // is resumed.
  EXPECT_EQ(paused.pending_time, Duration{});
  EXPECT_EQ(paused.sim_time, Duration{});
}

// The budget is looked at after a step, so even a zero budget lets one through and the world keeps
// moving. Unspent time is kept: 30 - 10 = 20 ms, then 20 + 30 - 10 = 40 ms.
TEST(TarvenSim, SpentBudgetStopsAfterOneStepAndTimeStaysPending) {
  TarvenSim sim = sim_with(1);
  SceneInstance& world = sim.instances.instances[0];
  world.frame_budget = Duration{};  // every step overruns it
  sim.tick(Duration::from_millis(30));
  EXPECT_EQ(frame_of(world), 1u);
  EXPECT_EQ(world.pending_time, Duration::from_millis(20));
  sim.tick(Duration::from_millis(30));
  EXPECT_EQ(frame_of(world), 2u);
  EXPECT_EQ(world.pending_time, Duration::from_millis(40));
  EXPECT_EQ(world.sim_time, Duration::from_millis(20));
}

// Pausing holds back only tick; an explicit step moves the paused world's frame count and clock
// like the other's.
TEST(TarvenSim, StepAdvancesPausedWorldsToo) {
  TarvenSim sim = sim_with(2);
  sim.instances.instances[1].paused = true;
  sim.step();
  sim.step();
  for (const SceneInstance& world : sim.instances.instances) {
    EXPECT_EQ(frame_of(world), 2u);
    EXPECT_EQ(world.sim_time, Duration::from_millis(20));
  }
}

// With no model there are no worlds to act on, so these calls return quietly. Only allocation
// needs the model itself, and it faults.
TEST(TarvenSim, WithoutAModelOperationsDoNothingAndAllocationFaults) {
  TarvenSim sim;
  sim.reset_data();
  sim.forward_kinematics();
  sim.step();
  sim.tick(Duration::from_millis(10));
  EXPECT_TRUE(sim.set_all_keyframe(Keyframe{}, true).empty());
  EXPECT_EQ(fault_message([&] { sim.alloc_instance(); }), "Model not set");
}

// The generation goes up before the check for an existing model, so the refused call uses up
// number 2 and the next accepted model gets 3.
TEST(TarvenSim, SecondModelWithoutClearFaultsAfterCountingTheGeneration) {
  TarvenSim sim;
  EXPECT_EQ(sim.set_model(compiled(hinge_chain(1))), 1u);
  EXPECT_EQ(fault_message([&] { sim.set_model(compiled(hinge_chain(1))); }), "assertion failed: self.model.is_none()");
  EXPECT_EQ(sim.model_generation, 2u);
  // The refused call left the first model in place, so a world can still be allocated from it.
  sim.alloc_instance();
  // Clearing drops the model and its worlds but not the generation, so a number is not handed out
  // again for a later model.
  sim.clear();
  EXPECT_FALSE(sim.model.has_value());
  EXPECT_TRUE(sim.instances.instances.empty());
  EXPECT_EQ(sim.set_model(compiled(hinge_chain(1))), 3u);
}

// Counts its calls through a pointer to the test's own integer, because the hook itself is handed
// over to the world. The integer must outlive that world.
struct CountingHook final : tarvensim::OnSceneReset {
  explicit CountingHook(int* calls) : calls(calls) {}
  void on_reset(const Model&, InstanceState& state) override {
    ++*calls;
    // A hook sees the state already rebuilt: the frame record from the earlier step is gone by the
    // time it runs.
    EXPECT_FALSE(state.contains<FrameData>());
  }
  int* calls;
};

TEST(TarvenSim, ResetRebuildsTheStateAndRunsTheHooks) {
  TarvenSim sim = sim_with(1);
  int calls = 0;
  SceneInstance& world = sim.instances.instances[0];
  world.reset_hooks.push_back(std::make_unique<CountingHook>(&calls));
  world.frame_budget = Duration::from_millis(50);
  world.paused = true;
  sim.step();
  // Set by hand, since step leaves pending time alone and the reset must have something to clear.
  world.pending_time = Duration::from_millis(3);
  sim.reset_data();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(world.state.contains<FrameData>());
  EXPECT_EQ(world.sim_time, Duration{});
  EXPECT_EQ(world.pending_time, Duration{});
  // The reset clears the state and both clocks; budget and pause are settings of the world and
  // survive it.
  EXPECT_EQ(world.frame_budget, Duration::from_millis(50));
  EXPECT_TRUE(world.paused);
}

// A keyframe may hold values for several worlds end to end. With two joints per world, world i
// reads entries 2i and 2i + 1, so world 1 gets positions 0.3 and 0.4.
TEST(TarvenSim, KeyframeBlocksGoToTheirWorlds) {
  TarvenSim sim = sim_with(3);
  Keyframe keyframe;
  keyframe.name = "spread";
  keyframe.dof_pos = {0.1f, 0.2f, 0.3f, 0.4f};
  keyframe.dof_vel = {1, 2, 3, 4, 5, 6};
  keyframe.ctrl = {7, 8, 9, 10, 11, 12};

  // Broadcast: every world takes the first block.
  EXPECT_TRUE(sim.set_all_keyframe(keyframe, true).empty());
  for (const SceneInstance& world : sim.instances.instances) {
    EXPECT_EQ(dof_pos(world.state), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(dof_vel(world.state), (std::vector<float>{1, 2}));
    EXPECT_EQ(ctrls(world.state), (std::vector<float>{7, 8}));
  }

  // One block per world: the positions hold two blocks, so the third world is
  // refused and keeps what it had.
  const auto refusals = sim.set_all_keyframe(keyframe, false);
  // World 2 would need positions 4 and 5, but the list ends at 3. One refusal does not stop the
  // other worlds from taking their blocks.
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0],
            "Keyframe 'spread' cannot be applied to world 2: dof_pos holds 4 values, too few for its block of 2 "
            "values from 4");
  const auto& worlds = sim.instances.instances;
  EXPECT_EQ(dof_pos(worlds[0].state), (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(dof_pos(worlds[1].state), (std::vector<float>{0.3f, 0.4f}));
  EXPECT_EQ(dof_vel(worlds[1].state), (std::vector<float>{3, 4}));
  EXPECT_EQ(ctrls(worlds[1].state), (std::vector<float>{9, 10}));
  EXPECT_EQ(dof_pos(worlds[2].state), (std::vector<float>{0.1f, 0.2f}));
  // The controls did hold a block for world 2, {11, 12}, but it was not written: a keyframe is
  // applied to a world whole or not at all.
  EXPECT_EQ(ctrls(worlds[2].state), (std::vector<float>{7, 8}));
}

TEST(TarvenSim, KeyframeTimeSetsClocksAndFrames) {
  struct Case {
    float time;
    Duration sim_time;  // of a world whose clock stood at 30 ms
    std::uint32_t frame;
  };
  // At a 10 ms step, 1.5 s is frame 150. A time that cannot be a clock value leaves the clock
  // where it stood, while the frame is still set: 0 for a negative time or NaN, the largest 32-bit
  // value for one too large.
  const Case cases[] = {
      {1.5f, Duration{1, 500'000'000}, 150},
      {-2.0f, Duration::from_millis(30), 0},
      {std::numeric_limits<float>::quiet_NaN(), Duration::from_millis(30), 0},
      {1e30f, Duration::from_millis(30), std::numeric_limits<std::uint32_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    TarvenSim sim = sim_with(2);
    // Three steps of 10 ms put the clock at 30 ms, so a clock left alone can be told from one
    // reset to zero.
    for (int i = 0; i < 3; ++i) sim.step();
    Keyframe keyframe;
    keyframe.time = c.time;
    EXPECT_TRUE(sim.set_all_keyframe(keyframe, false).empty());
    for (const SceneInstance& world : sim.instances.instances) {
      EXPECT_EQ(world.sim_time, c.sim_time);
      EXPECT_EQ(frame_of(world), c.frame);
    }
  }
}

TEST(TarvenSim, LoadKeyframeWritesOneWorld) {
  TarvenSim sim = sim_with(2);
  Keyframe keyframe;
  // One value for two joints is accepted: it goes to the first joint, and the second stays at 0.
  // More values than joints are refused below.
  keyframe.dof_pos = {0.25f};
  keyframe.time = 0.5f;
  ASSERT_TRUE(sim.load_keyframe(1, keyframe).has_value());
  EXPECT_EQ(dof_pos(sim.instances.instances[1].state), (std::vector<float>{0.25f, 0.0f}));
  EXPECT_EQ(sim.instances.instances[1].sim_time, Duration::from_millis(500));
  EXPECT_EQ(dof_pos(sim.instances.instances[0].state), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(sim.instances.instances[0].sim_time, Duration{});
  keyframe.dof_pos = {1, 2, 3};
  EXPECT_EQ(sim.load_keyframe(0, keyframe).error(),
            "Keyframe <unnamed> cannot be applied: dof_pos has 3 values but the world has 2");
  // A bad index is a caller's mistake and faults, unlike a bad keyframe. The keyframe still has
  // too many values here, so the index is checked first.
  EXPECT_EQ(fault_message([&] { (void)sim.load_keyframe(2, keyframe); }),
            "index out of bounds: the len is 2 but the index is 2");
}

// The first tick ends because the budget stops it, leaving almost all of the time pending; adding
// as much again no longer fits.
TEST(TarvenSim, PendingTimeOverflowFaults) {
  TarvenSim sim = sim_with(1);
  sim.tick(Duration{UINT64_MAX, 0});
  EXPECT_EQ(fault_message([&] { sim.tick(Duration{UINT64_MAX, 0}); }), "overflow when adding durations");
}

TEST(TarvenSim, LoopsAboveAThousandWorldsRunOnThePoolWithTheSameResults) {
  const std::thread::id caller = std::this_thread::get_id();
  // The two sizes sit on either side of the limit: 1000 worlds still run on the calling thread,
  // 1001 do not.
  for (std::size_t worlds : {std::size_t{1000}, std::size_t{1001}}) {
    SCOPED_TRACE(worlds);
    TarvenSim sim = sim_with(worlds, 1);
    // A different start angle per world, so a mix-up between worlds shows.
    Keyframe spread;
    for (std::size_t i = 0; i < worlds; ++i) spread.dof_pos.push_back(0.0001f * static_cast<float>(i));
    ASSERT_TRUE(sim.set_all_keyframe(spread, false).empty());
    // A budget no loaded machine overruns, so every world takes its three steps.
    for (SceneInstance& world : sim.instances.instances) world.frame_budget = Duration{3600, 0};
    sim.tick(Duration::from_millis(30));

    const Model reference_model = compiled(actuated_chain(1, 0.01f));
    // Every 97th world is enough to cross the whole range, 0 to 970, without rebuilding a
    // reference for all of them.
    for (std::size_t i = 0; i < worlds; i += 97) {
      InstanceState reference = tarvensim_hl::model::make_data(reference_model);
      Keyframe own;
      own.dof_pos = {0.0001f * static_cast<float>(i)};
      ASSERT_TRUE(tarvensim::SimApi::set_keyframe(reference_model, reference, own).has_value());
      // The reference takes the same path on this thread alone: keyframe, forward kinematics, then
      // three steps for the 30 ms ticked above. Positions must match exactly.
      tarvensim::simulator::forward_kinematic(reference_model, reference);
      for (int s = 0; s < 3; ++s) tarvensim::simulator::step(reference_model, reference);
      EXPECT_EQ(dof_pos(sim.instances.instances[i].state), dof_pos(reference)) << i;
      EXPECT_EQ(frame_of(sim.instances.instances[i]), 3u);
    }

    // Sized beforehand so that each callback writes only its own slot, and the pool's threads need
    // no lock.
    std::vector<std::thread::id> threads(worlds);
    sim.instances.for_each_mut([&](std::size_t i, SceneInstance&) { threads[i] = std::this_thread::get_id(); });
    const bool on_caller = std::ranges::all_of(threads, [&](std::thread::id t) { return t == caller; });
    // One world run on another thread is enough to make this false, so the check does not depend
    // on how the pool shares out the work.
    EXPECT_EQ(on_caller, worlds <= 1000);
  }
}

}  // namespace

}  // namespace tarvensim_test
