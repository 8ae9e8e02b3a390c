// Writing a keyframe into one world.

#include <limits>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace {

using namespace front_world;
using tarvensim::SimApi;
using tarvensim::plugins::frame::FrameData;
using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;
using vsd::keyframe::Keyframe;

// Checks what SimApi::set_keyframe writes into a world's state: the frame counter from the time,
// and the joint positions, joint velocities and controls from the lists. Each test compiles a
// chain of three joints, makes fresh data from the model, applies keyframes and reads the state
// back. The accessors return references into that state, so a test that compares before and after
// must copy the value first.
const DofKinematics& dofs(const InstanceState& state) {
  return tarvensim_core::query::query<const DofKinematics&>(state);
}
const std::vector<float>& ctrls(const InstanceState& state) {
  return tarvensim_core::query::query<const tarvensim_actuator::low::data::ActuatorData&>(state).ctrls;
}

// Omitted lists stay empty and an omitted time stays unset, which set_keyframe treats as "leave
// this alone". The fixed name "pose" reappears in the expected error messages.
Keyframe keyframe(std::vector<float> pos, std::vector<float> vel = {}, std::vector<float> ctrl = {},
                  std::optional<float> time = std::nullopt) {
  Keyframe k;
  k.name = "pose";
  k.dof_pos = std::move(pos);
  k.dof_vel = std::move(vel);
  k.ctrl = std::move(ctrl);
  k.time = time;
  return k;
}

TEST(SetKeyframe, TimeSetsTheFrameCounterOnly) {
  struct Case {
    float time;
    std::uint32_t frame;
  };
  // The frame is the time divided by the timestep of 0.01, so 0.5 gives 50. Negative and NaN times
  // give 0, and 1e30 stops at the largest 32-bit value; converting such floats directly to an
  // unsigned integer would be undefined.
  const Case cases[] = {
      {0.5f, 50},
      {0.0f, 0},
      {-1.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e30f, std::numeric_limits<std::uint32_t>::max()},
  };
  const Model model = compiled(actuated_chain(3, 0.01f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    InstanceState state = tarvensim_hl::model::make_data(model);
    // A copy, not a reference: a reference would follow the state and make the comparisons below
    // pass trivially.
    const DofKinematics before = dofs(state);
    // A fresh state has no FrameData, so the keyframe's time is what creates it.
    ASSERT_FALSE(state.contains<FrameData>());
    ASSERT_TRUE(SimApi::set_keyframe(model, state, keyframe({}, {}, {}, c.time)).has_value());
    EXPECT_EQ(state.get<FrameData>().frame, c.frame);
    EXPECT_EQ(dofs(state).dof_pos, before.dof_pos);
    EXPECT_EQ(dofs(state).dof_vel, before.dof_vel);
    EXPECT_EQ(ctrls(state), (std::vector<float>{0, 0, 0}));
  }
}

TEST(SetKeyframe, ListsOverwriteTheLeadingEntries) {
  const Model model = compiled(actuated_chain(3));
  InstanceState state = tarvensim_hl::model::make_data(model);
  ASSERT_TRUE(SimApi::set_keyframe(model, state, keyframe({0.1f, 0.2f, 0.3f}, {1, 2, 3}, {4, 5, 6})).has_value());
  // Shorter than the world on purpose: one position and two velocities replace entries from the
  // front, the remaining entries keep the first keyframe's values, and the empty control list
  // changes nothing.
  ASSERT_TRUE(SimApi::set_keyframe(model, state, keyframe({0.7f}, {9, 8}, {})).has_value());
  EXPECT_EQ(dofs(state).dof_pos, (std::vector<float>{0.7f, 0.2f, 0.3f}));
  EXPECT_EQ(dofs(state).dof_vel, (std::vector<float>{9, 8, 3}));
  EXPECT_EQ(ctrls(state), (std::vector<float>{4, 5, 6}));
  EXPECT_FALSE(state.contains<FrameData>());
}

TEST(SetKeyframe, ListLongerThanTheWorldIsRefusedAndNothingWritten) {
  struct Case {
    Keyframe keyframe;
    std::string message;
  };
  // The oversized list moves from positions to velocities to controls while the other lists fit.
  // In the last case a check made just before each write would already have stored the positions
  // and velocities, so all lengths must be checked before the first write.
  const Case cases[] = {
      {keyframe({1, 2, 3, 4}, {1}, {1}, 2.0f), "Keyframe 'pose' cannot be applied: dof_pos has 4 values but the world has 3"},
      {keyframe({1}, {1, 2, 3, 4}, {1}), "Keyframe 'pose' cannot be applied: dof_vel has 4 values but the world has 3"},
      {keyframe({1}, {1}, {1, 2, 3, 4}), "Keyframe 'pose' cannot be applied: ctrl has 4 values but the world has 3"},
  };
  const Model model = compiled(actuated_chain(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    InstanceState state = tarvensim_hl::model::make_data(model);
    const DofKinematics before = dofs(state);
    auto applied = SimApi::set_keyframe(model, state, c.keyframe);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error(), c.message);
    EXPECT_EQ(dofs(state).dof_pos, before.dof_pos);
    EXPECT_EQ(dofs(state).dof_vel, before.dof_vel);
    EXPECT_EQ(ctrls(state), (std::vector<float>{0, 0, 0}));
    // The first case also carries a time of 2.0, so this shows that a refused keyframe does not
    // create the frame counter either.
    EXPECT_FALSE(state.contains<FrameData>());
  }
  Keyframe unnamed = keyframe({1, 2, 3, 4});
  // The name is optional; without one the message says <unnamed>, with no quotes.
  unnamed.name.reset();
  InstanceState state = tarvensim_hl::model::make_data(model);
  EXPECT_EQ(SimApi::set_keyframe(model, state, unnamed).error(),
            "Keyframe <unnamed> cannot be applied: dof_pos has 4 values but the world has 3");
}

}  // namespace
