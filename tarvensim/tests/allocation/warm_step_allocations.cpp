// A warm step allocates nothing: after its first two steps a world steps on the
// scratch pooled in the thread and in the world itself. Counts every heap
// allocation of the process during each further step.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "counting_malloc.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace {

struct WarmModel {
  const char* name;
  const char* file;  // relative to testdata/
  int counted_steps;
};

std::filesystem::path testdata(const std::string& relative) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / relative;
}

class WarmStep : public testing::TestWithParam<WarmModel> {};

TEST_P(WarmStep, AllocatesNothingAfterTheSecondStep) {
  auto model = tarvensim::loader::SceneLoaderFromFile{testdata(GetParam().file)}.try_load();
  ASSERT_TRUE(model.has_value()) << model.error().message();
  auto world = tarvensim_hl::model::make_data(*model);
  for (int k = 0; k < 2; ++k) tarvensim::simulator::step(*model, world);
  std::string allocating;
  for (int k = 3; k < 3 + GetParam().counted_steps; ++k) {
    counting_malloc::start();
    tarvensim::simulator::step(*model, world);
    if (const std::size_t count = counting_malloc::stop(); count != 0) {
      allocating += " step " + std::to_string(k) + ": " + std::to_string(count) + ";";
    }
  }
  EXPECT_EQ(allocating, "") << "allocations per step";
}

// The humanoid of the examples (motors, joint limits, armature, damping) in the
// steps of its fall before its feet reach the ground at step 34; two arms coupled
// by a tendon spring, driven through it and read by sensors, over three simulated
// seconds of swinging without a constraint row.
INSTANTIATE_TEST_SUITE_P(Models, WarmStep,
                         testing::Values(WarmModel{"falling_humanoid", "../examples/humanoid.xml", 28},
                                         WarmModel{"tendon_sensors_swing", "mjcf/tendon_sensors_swing.xml", 600}),
                         [](const testing::TestParamInfo<WarmModel>& info) { return std::string(info.param.name); });

}  // namespace
