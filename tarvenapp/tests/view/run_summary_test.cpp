// What a counted run of the viewer logs at its end: the worlds' steps and state hashes.

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/sim_models.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvenapp/view/run_summary.hpp"

namespace tarvenapp::view {
namespace {

struct HashCase {
  std::vector<float> values;
  std::uint64_t hash;
};

// FNV-1a of the little-endian bytes: the empty input leaves the offset basis; 0 and −0
// are different bits.
TEST(StateHash, IsTheFnv1aOfTheValuesBytes) {
  const HashCase cases[] = {
      {{}, 0xcbf29ce484222325},
      {{1.0f, -2.5f, 0.0f}, 0x00f3a969ef350f78},
      {{0.0f}, 0x4d25767f9dce13f5},
      {{-0.0f}, 0x4d24f67f9dcd3a75},
  };
  for (const HashCase& c : cases) EXPECT_EQ(state_hash(c.values), c.hash) << testing::PrintToString(c.values);
}

const std::vector<float>& dof_pos(const tarvensim::TarvenSim& sim, std::size_t world) {
  return tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(
             sim.instances.instances[world].state)
      .dof_pos;
}

TEST(RunSummary, NamesEachWorldsStepsAndTheHashOfItsJointPositions) {
  tarvensim::TarvenSim sim = tarvenapp_test::sim_of(tarvenapp_test::humanoid_model(), 2);
  const std::uint64_t initial = state_hash(dof_pos(sim, 0));
  sim.instances.instances[1].paused = true;
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(sim.tick(tarvensim::Duration::from_millis(5)).has_value());
  ASSERT_NE(state_hash(dof_pos(sim, 0)), initial);
  EXPECT_EQ(run_summary(sim), (std::vector<std::string>{
                                  fmt::format("world 0: 3 steps, dof_pos hash {:016x}", state_hash(dof_pos(sim, 0))),
                                  fmt::format("world 1: 0 steps, dof_pos hash {:016x}", initial)}));
}

}  // namespace
}  // namespace tarvenapp::view
