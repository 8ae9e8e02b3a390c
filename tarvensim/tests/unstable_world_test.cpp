// Worlds a step leaves non-finite: the DOF named, the error of several worlds, and
// the front's stepping calls that report them.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace {

using namespace front_world;
using tarvensim::Duration;
using tarvensim::TarvenSim;
using tarvensim::plugins::frame::FrameData;
using tarvensim::simulator::UnstableWorld;
using tarvensim::simulator::UnstableWorlds;
using tarvensim::simulator::UnstableWorldsCollector;
using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::model::joint::JointSet;
using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::model::joint::LowJointKind;

// Exercises the non-finite check at three levels: the scan of one world's joint state, the
// collector that merges several worlds' faults, and the stepping calls that return them as errors.
// The scan tests write bad values into hand-built arrays laid out by `three_joints`, so the
// expected DOF follows from the indices. The stepping tests put a NaN or infinity into a compiled
// model's velocity, step it, and read frame counters to see which worlds went on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The reference points into the state, so the next step reads what is written through it. The
// state must already hold a `DofKinematics`.
DofKinematics& dofs_of(InstanceState& state) { return *state.try_get_mut<DofKinematics>(); }

// Weaker than `first_non_finite_dof`: a velocity of 2e19 passes here but is reported there,
// because its square overflows.
bool state_is_finite(const InstanceState& state) {
  const DofKinematics& dofs = state.get<DofKinematics>();
  for (const auto* values : {&dofs.dof_pos, &dofs.dof_vel}) {
    for (float v : *values) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

/// A spherical joint (positions 0–3, DOFs 0–2), a hinge (position 4, DOF 3) and a
/// translation joint (positions 5–7, DOFs 4–6).
JointSet three_joints() {
  JointSet joints;
  LowJoint ball;
  ball.kind = LowJointKind::Spherical;
  // The ball takes four positions but three DOFs, so from here on position and DOF starts differ
  // by one.
  LowJoint hinge;
  hinge.dof_pos_start = 4;
  hinge.dof_vel_start = 3;
  LowJoint shift;
  shift.kind = LowJointKind::Translation;
  shift.dof_pos_start = 5;
  shift.dof_vel_start = 4;
  joints.joints = {ball, hinge, shift};
  return joints;
}

struct Entry {
  std::size_t index;
  float value;
};

// `pos` and `vel` index different arrays: position 4 is the hinge, velocity 4 the translation
// joint.
struct DofCase {
  const char* name;
  std::vector<Entry> pos;
  std::vector<Entry> vel;
  std::optional<std::uint64_t> dof;
};

// A bad velocity gives its own index, and positions count only when no velocity is bad. A position
// maps to its joint's first DOF: position 6 lies in the translation joint (5–7) and gives 4.
TEST(FirstNonFiniteDof, NamesTheFirstVelocityElseTheJointOfThePosition) {
  const JointSet joints = three_joints();
  // The largest float is about 3.4e38: 2e19 squared is 4e38 and overflows, while 1.8e19 squared is
  // 3.24e38 and still fits.
  const std::vector<DofCase> cases = {
      {"all finite", {}, {}, std::nullopt},
      {"a NaN velocity", {}, {{3, kNaN}}, 3},
      {"the lowest of two velocities", {}, {{5, -kInf}, {1, kNaN}}, 1},
      {"a velocity before any position", {{0, kNaN}}, {{6, kInf}}, 6},
      {"a quaternion coordinate: the ball's first DOF", {{2, kNaN}}, {}, 0},
      {"the hinge angle", {{4, -kInf}}, {}, 3},
      {"the middle translation: the joint's first DOF", {{6, kNaN}}, {}, 4},
      {"the first of two positions", {{7, kInf}, {4, kNaN}}, {}, 3},
      // Squares beyond the largest float: the next step would overflow.
      {"a velocity whose square overflows", {}, {{2, -2e19f}}, 2},
      {"a velocity whose square is finite", {}, {{2, 1.8e19f}}, std::nullopt},
      {"a translation whose square overflows", {{6, 3e19f}}, {}, 4},
  };
  for (const DofCase& c : cases) {
    DofKinematics dofs;
    dofs.dof_pos = {0, 0, 0, 1, 0.5f, 1, 2, 3};
    dofs.dof_vel = std::vector<float>(7, 0.25f);
    for (const Entry& e : c.pos) dofs.dof_pos[e.index] = e.value;
    for (const Entry& e : c.vel) dofs.dof_vel[e.index] = e.value;
    EXPECT_EQ(tarvensim::simulator::first_non_finite_dof(joints, dofs), c.dof) << c.name;
  }
}

// A scan working in packets must catch the bad value in a full packet and in the remainder.
// Lengths 8 and 9 exceed the joints' seven DOFs, yet a velocity index is still returned as it is.
TEST(FirstNonFiniteDof, FindsAnyVelocityOfRunsOfEveryLengthAroundAPacket) {
  const JointSet joints = three_joints();
  for (std::size_t n = 1; n <= 9; ++n) {
    DofKinematics dofs;
    dofs.dof_pos = {0, 0, 0, 1, 0.5f, 1, 2, 3};
    dofs.dof_vel = std::vector<float>(n, 0.25f);
    EXPECT_EQ(tarvensim::simulator::first_non_finite_dof(joints, dofs), std::nullopt) << n;
    for (std::size_t k = 0; k < n; ++k) {
      dofs.dof_vel[k] = kNaN;
      EXPECT_EQ(tarvensim::simulator::first_non_finite_dof(joints, dofs), k) << n << " " << k;
      // Without this reset the NaN at index 0 would stay the lowest, and every later `k` would get
      // 0 back.
      dofs.dof_vel[k] = 0.25f;
    }
  }
}

TEST(FirstNonFiniteDof, APositionPastEveryJointFaults) {
  DofKinematics dofs;
  dofs.dof_pos = {0, 0, 0, 1, 0, 0, 0, 0, kNaN};
  // The velocities must be finite, or one would be reported before the position is matched to a
  // joint.
  dofs.dof_vel = std::vector<float>(7, 0.0f);
  EXPECT_EQ(fault_message([&] { tarvensim::simulator::first_non_finite_dof(three_joints(), dofs); }),
            "position coordinate 8 belongs to no joint");
}

TEST(UnstableWorldsCollector, NamesTheLowestWorldAndCountsTheOthers) {
  UnstableWorldsCollector none;
  EXPECT_TRUE(none.result().has_value());

  UnstableWorldsCollector one;
  one.record(4, UnstableWorld{12, 0});
  ASSERT_FALSE(one.result().has_value());
  EXPECT_EQ(one.result().error().message(), "world 4 is unstable after step 12: DOF 0 is not finite");

  // The lowest world index decides, not the first record or the earliest step: world 3 brings its
  // own step 5 and DOF 2, though world 9 failed at step 1.
  UnstableWorldsCollector three;
  three.record(5, UnstableWorld{7, 1});
  three.record(3, UnstableWorld{5, 2});
  three.record(9, UnstableWorld{1, 0});
  const auto error = three.result().error();
  EXPECT_EQ(error.world, 3u);
  EXPECT_EQ(error.more, 2u);
  EXPECT_EQ(error.message(), "world 3 is unstable after step 5: DOF 2 is not finite and 2 more worlds");
}

TEST(Simulator, StepReportsTheNonFiniteDofAndLeavesTheState) {
  // Two boxes resting apart on the ground: the NaN given to the second box's vertical
  // speed (DOF 6 + 2) spreads through its contact rows over that box, from DOF 6 on,
  // and never to the first box.
  const Model model = compiled(boxes_on_plane(2));
  InstanceState state = tarvensim_hl::model::make_data(model);
  // This clean step brings the frame to 1, so the failing one is reported as frame 2.
  ASSERT_TRUE(tarvensim::simulator::step(model, state).has_value());
  dofs_of(state).dof_vel[8] = kNaN;
  const auto stepped = tarvensim::simulator::step(model, state);
  ASSERT_FALSE(stepped.has_value());
  EXPECT_EQ(stepped.error().frame, 2u);
  EXPECT_EQ(stepped.error().dof, 6u);
  // The failed step is not rolled back: the frame has advanced and the NaN is still there to
  // inspect.
  EXPECT_EQ(state.get<FrameData>().frame, 2u);
  EXPECT_TRUE(std::isnan(state.get<DofKinematics>().dof_vel[8]));
  // The next step reports the world again.
  EXPECT_EQ(tarvensim::simulator::step(model, state).error().frame, 3u);
}

/// A resource holding `actuated_chain(2)` at a 10 ms step and `worlds` worlds, with
/// a budget no loaded machine overruns.
TarvenSim resource_with(std::size_t worlds) {
  TarvenSim sim;
  sim.set_model(compiled(actuated_chain(2, 0.01f)));
  for (std::size_t i = 0; i < worlds; ++i) sim.alloc_instance();
  for (auto& instance : sim.instances.instances) instance.frame_budget = Duration{3600, 0};
  return sim;
}

TEST(TarvenSim, StepFinishesEveryWorldThenNamesTheFirstUnstable) {
  TarvenSim sim = resource_with(5);
  for (std::size_t i : {3u, 1u}) dofs_of(sim.instances.instances[i].state).dof_vel[1] = kInf;
  const auto stepped = sim.step();
  ASSERT_FALSE(stepped.has_value());
  EXPECT_EQ(stepped.error().world, 1u);
  EXPECT_EQ(stepped.error().first.frame, 1u);
  EXPECT_EQ(stepped.error().more, 1u);
  // World 1's fault does not keep worlds 2 to 4 from stepping; all five end at frame 1 and 10 ms.
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& instance = sim.instances.instances[i];
    EXPECT_EQ(instance.state.get<FrameData>().frame, 1u) << i;
    EXPECT_EQ(instance.sim_time, Duration::from_millis(10)) << i;
    EXPECT_EQ(state_is_finite(instance.state), i != 1 && i != 3) << i;
  }
}

TEST(TarvenSim, TickStopsAnUnstableWorldAtItsFirstNonFiniteStep) {
  TarvenSim sim = resource_with(2);
  dofs_of(sim.instances.instances[0].state).dof_vel[0] = kNaN;
  // At 10 ms a step, 30 ms means three steps per world. World 0 fails in its first and keeps the
  // other 20 ms pending, while world 1 takes all three.
  const auto ticked = sim.tick(Duration::from_millis(30));
  ASSERT_FALSE(ticked.has_value());
  EXPECT_EQ(ticked.error().message(), "world 0 is unstable after step 1: DOF 0 is not finite");
  const auto& unstable = sim.instances.instances[0];
  EXPECT_EQ(unstable.state.get<FrameData>().frame, 1u);
  EXPECT_EQ(unstable.pending_time, Duration::from_millis(20));
  const auto& stable = sim.instances.instances[1];
  EXPECT_EQ(stable.state.get<FrameData>().frame, 3u);
  EXPECT_TRUE(state_is_finite(stable.state));
}

}  // namespace
