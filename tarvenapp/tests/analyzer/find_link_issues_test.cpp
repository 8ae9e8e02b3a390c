// Which links the panic analyzer blames: DOF velocities that are NaN or above
// 1 000 000 in magnitude, mapped to the links their joints move.

#include "tarvenapp/analyzer/analysis_report.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/sim_models.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::analyzer {
namespace {

using tarvenapp_test::arm_model;
using tarvenapp_test::sim_of;

// Gives the velocities of the first instance by reference, so writes go straight into the
// simulation. Neither the instance nor its kinematics is checked: the simulation must have both.
std::vector<float>& dof_vel(tarvensim::TarvenSim& sim) {
  return sim.instances.instances.front().state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel;
}
// Expected results are keyed by this index, looked up by name so that the cases need not know the
// numbering.
std::uint64_t link_index(const tarvensim::TarvenSim& sim, const char* name) {
  return tarvensim_hl::model::SceneTreeViewer(*sim.model).get_link_by_name(name).index;
}

// One row of the table: the velocities to overwrite, with other DOFs left as the model starts, and
// the names of the links that must be blamed.
struct VelocityCase {
  const char* name;
  std::vector<std::pair<std::size_t, float>> velocities;  // DOF, value
  std::vector<const char*> links;
};

class LargeDofVelocity : public testing::TestWithParam<VelocityCase> {};

// The arm's DOFs: 0–2 the shoulder's ball joint (upper arm), 3 the elbow (forearm).
TEST_P(LargeDofVelocity, BlamesEachLinkOnceForItsNaNOrHugeVelocities) {
  tarvensim::TarvenSim sim = sim_of(arm_model());
  // Stops the test before the indexing below if the arm no longer has DOFs 0 to 3.
  ASSERT_EQ(dof_vel(sim).size(), 4u);
  for (const auto& [dof, value] : GetParam().velocities) dof_vel(sim)[dof] = value;
  // Starts as an empty map, not as nullopt: a simulation with nothing wrong must still give a
  // report. Being keyed by link, it holds one entry however many DOFs of that link are bad.
  LinkIssues expected;
  for (const char* link : GetParam().links) expected[link_index(sim, link)] = IssueKind::LargeDofVelocity;
  EXPECT_EQ(find_link_issues(sim), expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Velocities, LargeDofVelocity,
    testing::Values(VelocityCase{"AtRest", {}, {}},
                    VelocityCase{"ExactlyTheLimit", {{3, 1'000'000.0f}, {0, -1'000'000.0f}}, {}},
                    VelocityCase{"JustAbove", {{3, 1'000'000.1f}}, {"forearm"}},
                    VelocityCase{"JustBelowMinusTheLimit", {{3, -1'000'000.1f}}, {"forearm"}},
                    VelocityCase{"NaN", {{3, kNaN}}, {"forearm"}},
                    VelocityCase{"TwoDofsOfOneBallJoint", {{0, 2e6f}, {2, kNaN}}, {"upper_arm"}},
                    VelocityCase{"TwoLinks", {{1, kInf}, {3, -kInf}}, {"upper_arm", "forearm"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests register as Velocities/LargeDofVelocity, so this plain suite can share
// the fixture's name.
TEST(LargeDofVelocity, AFloatingBaseIsBlamedOnItsRootLink) {
  tarvensim::TarvenSim sim = sim_of(tarvenapp_test::humanoid_model());
  dof_vel(sim)[4] = kNaN;  // an angular velocity of the free torso
  EXPECT_EQ(find_link_issues(sim), (LinkIssues{{link_index(sim, "torso"), IssueKind::LargeDofVelocity}}));
}

TEST(LargeDofVelocity, NothingIsFoundWithoutAModelOrAnInstance) {
  // Nullopt means that nothing could be examined, unlike the empty map of the AtRest case.
  EXPECT_EQ(find_link_issues(tarvensim::TarvenSim{}), std::nullopt);
  EXPECT_EQ(find_link_issues(sim_of(arm_model(), 0)), std::nullopt);
}

}  // namespace
}  // namespace tarvenapp::analyzer
