// A warm step allocates nothing: once the pools have served the largest step a
// world has taken, it steps on the scratch pooled in the thread and in the world
// itself. Counts every heap allocation of the process during each further step.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "counting_malloc.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarven_utils/thread_pool.hpp"

namespace {

struct WarmModel {
  const char* name;
  const char* file;  // relative to testdata/
  /// Steps before counting: two, or more where the contact set is still growing.
  int warm_steps;
  int counted_steps;
};

std::filesystem::path testdata(const std::string& relative) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / relative;
}

// Islands go to the shared pool's workers, each with pools of its own, and which
// worker takes which island changes from run to run; every worker's pools grow
// until it has served the largest island. One worker makes the count repeatable.
const bool one_worker = tarven_utils::thread_pool::init({.num_threads = 1, .core_ids = std::nullopt}).has_value();

class WarmStep : public testing::TestWithParam<WarmModel> {};

TEST_P(WarmStep, AllocatesNothingOnceWarm) {
  ASSERT_TRUE(one_worker);
  auto model = tarvensim::loader::SceneLoaderFromFile{testdata(GetParam().file)}.try_load();
  ASSERT_TRUE(model.has_value()) << model.error().message();
  auto world = tarvensim_hl::model::make_data(*model);
  const int warm = GetParam().warm_steps;
  for (int k = 0; k < warm; ++k) tarvensim::simulator::step(*model, world);
  std::string allocating;
  for (int k = warm + 1; k <= warm + GetParam().counted_steps; ++k) {
    counting_malloc::start();
    tarvensim::simulator::step(*model, world);
    if (const std::size_t count = counting_malloc::stop(); count != 0) {
      allocating += " step " + std::to_string(k) + ": " + std::to_string(count) + ";";
    }
  }
  EXPECT_EQ(allocating, "") << "allocations per step";
}

// The humanoid of the examples (motors, joint limits, armature, damping) in the
// steps of its fall before its feet reach the ground at step 34, and lying on the
// ground once its contact set has stopped reaching new sizes (the last step that
// grows a pool is step 330); two arms coupled by a tendon spring, driven through
// it and read by sensors, over three simulated seconds of swinging without a
// constraint row; a log resting on the floor pinned by a connect constraint, its
// contact and equality rows in one island, beside arms coupled by a joint
// equality and a tendon, from its third step; 200 boxes dropped in layers, once
// the pile has stopped growing the pools (last at step 247); a chain of 36 hinges, held in
// double precision, lying on the floor (its factorisation in double each step).
INSTANTIATE_TEST_SUITE_P(Models, WarmStep,
                         testing::Values(WarmModel{"falling_humanoid", "../examples/humanoid.xml", 2, 28},
                                         WarmModel{"tendon_sensors_swing", "mjcf/tendon_sensors_swing.xml", 2, 600},
                                         WarmModel{"humanoid_in_contact", "../examples/humanoid.xml", 400, 400},
                                         WarmModel{"equality_tendon_contact", "mjcf/equality_tendon_contact.xml", 4, 600},
                                         WarmModel{"box_pile", "mjcf/box_pile_200.xml", 300, 200},
                                         WarmModel{"long_chain_on_floor", "mjcf/long_chain_on_floor.xml", 300, 300}),
                         [](const testing::TestParamInfo<WarmModel>& info) { return std::string(info.param.name); });

}  // namespace
