/*
 * Checks two ends of a simulation step: the position update from solved velocities, and what the
 * constraint solve hands back to reports, plugins and DOFs. The integration cases call the update
 * directly on one scene that holds four joint kinds, and compare with values worked out by hand or
 * with Eigen. The solve cases step a whole world and then read the report, the probe logs or the
 * state arrays. Reports and plugins are therefore set up on the model before the step, and results
 * are read after it.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Geometry>

#include "tarven_testing/fault_message.hpp"
#include "step_fixtures.hpp"
#include "tarven_log/subscriber.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/integrate_position.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"
#include "test_plugins.hpp"

namespace {

using namespace step_fixtures;
using tarvensim_core::pipeline::constraints::integrate_position;
using test_plugins::add_constraint_plugin;
using test_plugins::add_damping_plugin;
using test_plugins::DofPairDamper;
using test_plugins::ProbeLog;
using test_plugins::RowProbe;

/// World + hinge (q 0, v 0) + slide (q 1, v 1) + translation (q 2–4, v 2–4) +
/// spherical (q 5–8, v 5–7): links in that order, each hanging from the world.
tarvensim_core::model::scene::LowPhyScene integration_scene() {
  LowPhySceneBuilder builder{Options{}};
  // A spherical joint has four position coordinates but three velocities, so from here on a
  // position index and a velocity index may differ; the arrays below have 9 and 8 entries.
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Slide, 0, point_mass(1.0f, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Translation, 0, point_mass(1.0f, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Spherical, 0, point_mass(1.0f, {1, 0, 0})));
  return finished(std::move(builder)).scene;
}

TEST(IntegratePosition, EachJointKindAdvancesByOneStep) {
  const auto scene = integration_scene();
  constexpr float h = 0.1f;
  const std::vector<float> v = {0.3f, -0.7f, 1.0f, 2.0f, -3.0f, 0.0f, 0.0f, 2.0f};
  std::vector<float> q = {0.1f, 0.2f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  // Velocities go in before positions, and the positions are updated in place.
  integrate_position(scene.links, scene.joints, v, q, h);
  // One addition each: q + h v.
  EXPECT_EQ(q[0], 0.1f + h * 0.3f);
  EXPECT_EQ(q[1], 0.2f + h * -0.7f);
  EXPECT_EQ(q[2], 1.0f + h * 1.0f);
  EXPECT_EQ(q[3], 1.0f + h * 2.0f);
  EXPECT_EQ(q[4], 1.0f + h * -3.0f);
  // q + (h/2) q ⊗ (ω, 0) with q = 1, ω = 2 z: (0, 0, 0.1, 1), normalised.
  const float norm = std::sqrt(1.0f + 0.01f);
  EXPECT_FLOAT_EQ(q[7], 0.1f / norm);
  EXPECT_FLOAT_EQ(q[8], 1.0f / norm);
  EXPECT_EQ(q[5], 0.0f);
  EXPECT_EQ(q[6], 0.0f);
}

TEST(IntegratePosition, SphericalUpdateIsTheQuaternionDerivative) {
  const auto scene = integration_scene();
  constexpr float h = 0.01f;
  const Eigen::Quaternionf start(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
  const Eigen::Vector3f omega(0.5f, -1.0f, 2.0f);
  std::vector<float> v(8, 0.0f);
  v[5] = omega.x();
  v[6] = omega.y();
  v[7] = omega.z();
  std::vector<float> q = {0, 0, 0, 0, 0, start.x(), start.y(), start.z(), start.w()};
  integrate_position(scene.links, scene.joints, v, q, h);
  // The angular velocity stands on the right of the product, which takes it in the joint's rotated
  // frame. On the left it would be read in the parent frame and give another result, as the start
  // rotation is not the identity.
  const Eigen::Quaternionf rate = start * Eigen::Quaternionf(0.0f, omega.x(), omega.y(), omega.z());
  // The sum is built from coeffs(), which Eigen orders x, y, z, w like the position array; the
  // four-number constructor above takes w first.
  const Eigen::Quaternionf expected = Eigen::Quaternionf(start.coeffs() + 0.5f * h * rate.coeffs()).normalized();
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[5 + k], expected.coeffs()[k], 1e-6f) << k;
}

TEST(IntegratePosition, ASphericalJointAtRestKeepsItsQuaternionNormalised) {
  const auto scene = integration_scene();
  // The squared norm is 0.36 + 3.24 = 3.6. With zero velocity the derivative adds nothing, so the
  // change seen below comes from the normalisation alone, which must not be skipped for a joint at
  // rest.
  std::vector<float> q = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.6f, 1.8f};
  integrate_position(scene.links, scene.joints, std::vector<float>(8, 0.0f), q, 0.01f);
  EXPECT_FLOAT_EQ(q[7], 0.6f / std::sqrt(3.6f));
  EXPECT_FLOAT_EQ(q[8], 1.8f / std::sqrt(3.6f));
}

/// Counts the warnings that reach the process-wide subscriber.
class WarningCounter : public tarven_log::Subscriber {
public:
  bool enabled(const tarven_log::Metadata& metadata) const override {
    return metadata.level == tarven_log::Level::Warn;
  }
  void event(const tarven_log::Event& event) override {
    // The subscriber serves the whole process, so events may arrive from more than one thread
    // while the vector grows.
    const std::lock_guard lock(mutex_);
    // Keeps the text of the first field, so an event that passes the filter must carry at least
    // one.
    messages.emplace_back(event.fields()[0].value);
  }
  std::vector<std::string> messages;

private:
  std::mutex mutex_;
};

TEST(IntegratePosition, AZeroQuaternionIsLeftAsItIsWithOneWarning) {
  auto counter = std::make_shared<WarningCounter>();
  // ctest runs each case in its own process, where the slot is still free.
  if (!tarven_log::set_global_default(counter)) GTEST_SKIP() << "another subscriber owns the process";
  const auto scene = integration_scene();
  const std::vector<float> v = {1.0f, 0, 0, 0, 0, 1.0f, 2.0f, 3.0f};
  // Both steps start from a zero quaternion, yet one message is expected in total: the warning is
  // not repeated on every step.
  for (int step = 0; step < 2; ++step) {
    std::vector<float> q = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f};
    integrate_position(scene.links, scene.joints, v, q, 0.01f);
    // The derivative of a zero quaternion is zero whatever ω is, so the norm stays 0 and dividing
    // by it would give NaN. The hinge still moves by 0.01 · 1.
    EXPECT_EQ(q, (std::vector<float>{0.01f, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(counter->messages.size(), 1u);
}

TEST(IntegratePosition, OnlyTheWorldLinkOrShortArrays) {
  const auto world_only = finished(LowPhySceneBuilder{Options{}}).scene;
  std::vector<float> q;
  integrate_position(world_only.links, world_only.joints, {}, q, 0.01f);
  EXPECT_TRUE(q.empty());

  const auto scene = integration_scene();
  // The scene needs nine positions. With eight, the spherical joint's half-open range 5..9 does
  // not fit, while the velocities have their proper length.
  std::vector<float> short_q(8, 0.0f);
  EXPECT_EQ(
      fault_message([&] { integrate_position(scene.links, scene.joints, std::vector<float>(8), short_q, 0.01f); }),
      "positions 5..9 out of range (8)");
}

TEST(SolveConstraints, ReportsGiveEachIslandItsLinkRanges) {
  // Hangs from link 1, so links 1 and 2 form one articulation and the third link another. This
  // gives the half-open ranges 1..3 and 3..4 below.
  LinkDesc second = pendulum_link(1);
  second.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
  auto limited = pendulum_link();
  // The friction loss adds a unilateral row, the one counted for the second island.
  limited.friction_loss = 0.5f;
  SteppedWorld sim(scene_model(hinge_scene(pendulum_link(), second, limited), Options{}));
  tarvensim_core::query::query<tarvensim_core::pipeline::constraints::ConstraintsReportModel&>(sim.model.store_mut())
      .enabled = true;
  sim.step();
  const auto& report = sim.world.get<tarvensim_core::pipeline::constraints::SolveConstraintsReport>().report;
  ASSERT_EQ(report.islands.size(), 2u);
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(report.islands[0].link_ranges, (Ranges{{1, 3}}));
  EXPECT_EQ(report.islands[1].link_ranges, (Ranges{{3, 4}}));
  EXPECT_EQ(report.islands[0].num_articulation, 1u);
  EXPECT_EQ(report.islands[1].num_unilateral, 1u);
  EXPECT_EQ(report.num_islands, 2u);
}

TEST(SolveConstraints, ActivePluginsReadTheSolvedImpulsesOfTheirRows) {
  // The logs are shared because the model takes ownership of the probes, and the test still has to
  // read them after the step.
  auto active = std::make_shared<ProbeLog>();
  auto inactive = std::make_shared<ProbeLog>();
  auto hinge = pendulum_link();
  hinge.friction_loss = 1.0f;
  SteppedWorld sim(scene_model(hinge_scene(hinge, pendulum_link()), Options{}));
  // Added ahead of the active probe, so that a row wrongly taken from it would shift the row
  // numbers checked below.
  add_constraint_plugin(sim.model,
                        std::make_unique<RowProbe>(inactive, false, std::vector<RowProbe::Row>{{{0, 1.0f}}}));
  add_constraint_plugin(sim.model,
                        std::make_unique<RowProbe>(active, true, std::vector<RowProbe::Row>{{{1, 1.0f}}, {{0, 1.0f}}}));
  sim.step();
  EXPECT_EQ(inactive->build_calls, 0);
  EXPECT_EQ(inactive->solved_calls, 0);
  EXPECT_EQ(active->solved_calls, 1);
  // Buffer rows: the friction row 0, then the probe's rows 1 and 2.
  EXPECT_EQ(active->unilateral_rows.start, 1u);
  EXPECT_EQ(active->unilateral_rows.end, 3u);
  EXPECT_EQ(active->equality_rows.size(), 0u);
  using tarvensim_core::pipeline::constraints::ConstraintData;
  sim.with_scratch<ConstraintData>([&](const ConstraintData& data) {
    ASSERT_EQ(active->unilateral_impulses.size(), 2u);
    // The solver's impulses are in island order, so a buffer row must go through the map. Rows 0
    // and 2 act on DOF 0 and row 1 on DOF 1, so grouping by island can put row 2 ahead of row 1.
    EXPECT_EQ(active->unilateral_impulses[0], data.system.lambda[data.unilateral_old_to_new[1]]);
    EXPECT_EQ(active->unilateral_impulses[1], data.system.lambda[data.unilateral_old_to_new[2]]);
  });
}

TEST(SolveConstraints, VelocitiesGoBackToTheirDofsWhateverTheIslandOrder) {
  // A damper of coefficient 0 couples articulations 0 and 2 without a force:
  // the island order becomes 0, 2, 1 and the motion stays that of the uncoupled scene.
  std::vector<float> states[2];
  for (int coupled = 0; coupled < 2; ++coupled) {
    SteppedWorld sim(three_articulations());
    if (coupled == 1) {
      add_damping_plugin(sim.model, std::make_unique<DofPairDamper>(
                                        std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}, 0.0f));
    }
    // Four different values make a velocity returned to the wrong DOF show up, and three steps let
    // such a mix-up feed into the next solve.
    sim.dof().dof_vel = {0.5f, -0.5f, 1.0f, 2.0f};
    sim.step(3);
    states[coupled] = sim.dof().dof_vel;
    states[coupled].insert(states[coupled].end(), sim.dof().dof_acc.begin(), sim.dof().dof_acc.end());
  }
  // The comparison is exact, for velocities and accelerations alike.
  EXPECT_EQ(states[0], states[1]);
}

}  // namespace
