// Loading one of the model's keyframes into every world: the observer's checks, the
// command's state and clocks, and the motion that follows from the loaded state.

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/world.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/keyframe/load_keyframe.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvenapp::keyframe {
namespace {

namespace af = app_framework;
using tarvenapp_test::count_of;
using ui::scenes::LoadKeyframeEvent;

/// A cart on a rail along x, without gravity: its state changes only by its velocity.
constexpr const char* kCartMjcf = R"(<mujoco>
  <option timestep="0.01" gravity="0 0 0"/>
  <worldbody>
    <body name="cart">
      <joint name="rail" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
  <keyframe>
    <key name="left" qpos="-0.5"/>
    <key name="moving" time="2.5" qpos="0.75" qvel="0.2"/>
  </keyframe>
</mujoco>)";

// The two keyframes are addressed by position: index 0 is "left", which has neither time nor
// velocity, and index 1 is "moving", which has both. Any index from 2 up is invalid, and the tests
// rely on these numbers.
tarvensim_core::model::Model cart_model() {
  return tarvenapp_test::take(
      tarvensim::loader::SceneLoaderFromBuf{std::nullopt, kCartMjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load());
}

// The result refers into the instance's own state, so a test that needs an earlier value has to
// copy it before the state changes.
const tarvensim_core::data::kinematics::DofKinematics& dofs(const tarvensim::SceneInstance& instance) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(instance.state);
}

// Holds a world with a simulator of the given number of instances and the keyframe observer. The
// error handler captures `this`, so an object of this type must stay where it was built and not be
// copied or moved.
struct KeyframeWorld {
  explicit KeyframeWorld(std::size_t worlds) {
    world.insert_resource(tarvenapp_test::sim_of(cart_model(), worlds));
    add_load_keyframe_observer(world);
    world.set_error_handler([this](std::string_view source, std::string_view message) {
      errors.push_back(std::string(source) + ": " + std::string(message));
    });
  }
  tarvensim::TarvenSim& sim() { return world.resource<tarvensim::TarvenSim>(); }
  /// Every world steps `n` times, so that clocks and states are off their start.
  void step(int n) {
    // An ASSERT in a helper leaves the helper only, not the test that called it. It also requires
    // the void return type.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(sim().step().has_value());
  }

  af::ecs::World world;
  std::vector<std::string> errors;
};

TEST(LoadKeyframe, EveryWorldTakesTheStateAndAKeyframeTimeSetsEveryClock) {
  KeyframeWorld app(3);
  // Seven steps of 0.01 s put the clocks near 0.07 s, well away from both zero and the keyframe's
  // 2.5 s, so a clock left alone can't pass for one that was set.
  app.step(7);
  // The checks follow with no step in between: the observer and its command must be done when
  // trigger() returns.
  af::ecs::trigger(app.world, LoadKeyframeEvent{1});
  EXPECT_THAT(app.errors, ::testing::IsEmpty());
  for (const tarvensim::SceneInstance& instance : app.sim().instances.instances) {
    EXPECT_EQ(dofs(instance).dof_pos, std::vector<float>{0.75f});
    EXPECT_EQ(dofs(instance).dof_vel, std::vector<float>{0.2f});
    // Exact comparison works because the expected value takes the same path from a float, and 2.5
    // has an exact binary form.
    EXPECT_EQ(instance.sim_time, *tarvensim::Duration::from_secs_f32(2.5f));
  }
  // Free motion from the loaded state: x = 0.75 + 0.2 · t after t = 50 steps of 0.01 s.
  app.step(50);
  // The expected position is 0.85. The tolerance absorbs the rounding of 50 single-precision
  // additions.
  for (const tarvensim::SceneInstance& instance : app.sim().instances.instances)
    EXPECT_NEAR(dofs(instance).dof_pos[0], 0.75 + 0.2 * 0.5, 1e-5);
}

TEST(LoadKeyframe, AKeyframeWithoutATimeLeavesTheClocks) {
  KeyframeWorld app(2);
  app.step(7);
  // The worlds are stepped together, so the clock of the first stands for both.
  const tarvensim::Duration before = app.sim().instances.instances[0].sim_time;
  af::ecs::trigger(app.world, LoadKeyframeEvent{0});
  for (const tarvensim::SceneInstance& instance : app.sim().instances.instances) {
    EXPECT_EQ(dofs(instance).dof_pos, std::vector<float>{-0.5f});
    EXPECT_EQ(instance.sim_time, before);
  }
}

TEST(LoadKeyframe, AnIndexPastTheListLogsBothNumbersAndChangesNothing) {
  KeyframeWorld app(2);
  app.step(3);
  // A copy, not a reference: otherwise the later comparison for this world would be of the state
  // with itself.
  const std::vector<float> before = dofs(app.sim().instances.instances[0]).dof_pos;
  const tarven_log_testing::LogCapture log;
  // With two keyframes, 2 is the first index past the end and catches an off-by-one check; 9 lies
  // well beyond it.
  for (std::size_t index : {2u, 9u}) af::ecs::trigger(app.world, LoadKeyframeEvent{index});
  EXPECT_EQ(count_of(log.text(), "tarvenapp::keyframe|error|Invalid keyframe index: 2, total: 2"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "tarvenapp::keyframe|error|Invalid keyframe index: 9, total: 2"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "load_keyframe"), 0) << "no command ran";
  // Without gravity or velocity the cart has not moved from its start, while either keyframe would
  // put it at -0.5 or 0.75, so a load by mistake would be visible.
  for (const tarvensim::SceneInstance& instance : app.sim().instances.instances) EXPECT_EQ(dofs(instance).dof_pos, before);
}

TEST(LoadKeyframe, WithoutAModelOrASimulatorNothingIsLoadedAndTheReasonIsLogged) {
  {
    af::ecs::World world;
    // A simulator without a model: the resource exists, so the command gets past that check and
    // stops at the next.
    world.insert_resource(tarvensim::TarvenSim{});
    add_load_keyframe_observer(world);
    const tarven_log_testing::LogCapture log;
    af::ecs::trigger(world, LoadKeyframeEvent{0});
    EXPECT_EQ(count_of(log.text(), "tarvenapp::keyframe|info|Ignore LoadKeyframeCmd because WorldModel is not "
                                   "available in TarvenSim."),
              1)
        << log.text();
  }
  {
    af::ecs::World world;
    const tarven_log_testing::LogCapture log;
    // Applied directly, since this world has no observer. A missing simulator counts as success
    // with a note in the log, so the error handler is not involved.
    EXPECT_TRUE(LoadKeyframeCmd{}.apply(world).has_value());
    EXPECT_EQ(count_of(log.text(), "tarvenapp::keyframe|info|Ignore LoadKeyframeCmd because TarvenSim is not "
                                   "available yet."),
              1)
        << log.text();
  }
}

}  // namespace
}  // namespace tarvenapp::keyframe
