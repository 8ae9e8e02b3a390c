// The rows the equality plug-in appends, read straight from the row buffer.

#include <gtest/gtest.h>

#include "equality_world.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_equality/low/constraint/build_equality_constraints.hpp"

namespace {

using namespace equality_world;
namespace buffer = tarvensim_core::pipeline::constraints::buffer;

/// The plug-in's rows for the world's current state.
struct Rows {
  explicit Rows(Sim& sim) {
    equality.reset(
        tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(sim.model.store()).num_dof_vel);
    unilateral.reset(equality.ncols);
    tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext ctx{
        sim.model, sim.state, pipeline_data, pools, unilateral, equality, 0.005f};
    tarvensim_equality::low::constraint::BuildEqualityConstraints{}.build_constraints(ctx);
  }

  tarven_utils::mem::object::ObjectPoolsCell pools;
  tarvensim_core::data::PipelineData pipeline_data;
  buffer::UnilateralBuffer unilateral;
  buffer::EqualityBuffer equality;
};

std::uint64_t dof_of(const Sim& sim, const std::string& joint) {
  using tarvensim_core::query::query;
  const auto& apparent = query<const tarvensim_hl::model::apparent::ApparentModel&>(sim.model.store());
  const auto& scene = query<const tarvensim_core::model::scene::LowPhyScene&>(sim.model.store());
  return scene.joints[*apparent.joints[apparent.joint_names.at(joint)].low_joint].dof_vel_start;
}

TEST(EqualityRows, AnIdentityCouplingHasEntriesOneAndMinusOneInColumnOrder) {
  // The coupled joint a comes after joint b in the scene, so its column is the larger.
  vsd::World world;
  world.hierarchy.bodies = {pendulum("b", "jb", {0.0f, 0.0f, 1.0f}), pendulum("a", "ja", {0.0f, 1.0f, 1.0f})};
  world.equality_constraint_set.joints = {couple("ja", "jb", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}),
                                          couple("ja", std::nullopt, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f})};
  Sim sim(world);
  sim.step();
  Rows rows(sim);
  ASSERT_EQ(rows.equality.row_count(), 2u);
  const std::uint64_t a = dof_of(sim, "ja"), b = dof_of(sim, "jb");
  ASSERT_LT(b, a);
  EXPECT_EQ(std::vector(rows.equality.row_columns(0).begin(), rows.equality.row_columns(0).end()),
            (std::vector<std::uint64_t>{b, a}));
  EXPECT_EQ(std::vector(rows.equality.row_values(0).begin(), rows.equality.row_values(0).end()),
            (std::vector<float>{-1.0f, 1.0f}));
  EXPECT_EQ(std::vector(rows.equality.row_columns(1).begin(), rows.equality.row_columns(1).end()),
            (std::vector<std::uint64_t>{a}));
  for (const auto& slot : sim.data().joint_rows) EXPECT_TRUE(slot.pushed);
}

TEST(EqualityRows, AFlatSlopeLeavesOnlyTheCoupledJoint) {
  // f(x) = x² at x_b = 0 has slope 0: the entry of b is dropped.
  vsd::World world;
  world.hierarchy.bodies = {pendulum("a", "ja", {0.0f, 0.0f, 1.0f}), pendulum("b", "jb", {0.0f, 1.0f, 1.0f})};
  world.equality_constraint_set.joints = {couple("ja", "jb", {0.0f, 0.0f, 1.0f, 0.0f, 0.0f})};
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, 0.0f};
  Sim sim(world);
  sim.step();  // kinematics of the (unmoved) compile-time pose
  Rows rows(sim);
  ASSERT_EQ(rows.equality.row_count(), 1u);
  EXPECT_EQ(rows.equality.row_columns(0).size(), 1u);
  EXPECT_EQ(rows.equality.row_columns(0)[0], dof_of(sim, "ja"));
  // In the compile-time pose the error, and so the bias, is zero.
  EXPECT_EQ(rows.equality.params[0].bias, 0.0f);
}

TEST(EqualityRows, ConnectAndWeldRowsComeInModelOrderWithZeroErrorAtCompileTime) {
  vsd::World world;
  world.hierarchy.bodies = {free_box("a", {0.0f, 0.0f, 1.0f}), free_box("b", {0.4f, 0.0f, 1.0f})};
  world.equality_constraint_set.welds = {weld_links("b", "a", {0.2f, 0.0f, 0.0f})};
  world.equality_constraint_set.connects = {connect_links("a", std::nullopt, {0.0f, 0.0f, 0.1f})};
  world.simulate_option.gravity = std::array<float, 3>{0.0f, 0.0f, 0.0f};
  Sim sim(world);
  sim.step();  // kinematics of the (unmoved) compile-time pose
  Rows rows(sim);
  // 3 connect rows first, then 3 + 3 weld rows; every one with zero bias at rest.
  ASSERT_EQ(rows.equality.row_count(), 9u);
  for (const auto& params : rows.equality.params) EXPECT_NEAR(params.bias, 0.0f, 1e-6f);
  // The connect's x row acts on body a only: its columns are a's six.
  for (const auto column : rows.equality.row_columns(0)) EXPECT_LT(column, 6u);
  for (const auto& slot : sim.data().connect_rows) EXPECT_TRUE(slot.pushed);
  for (const auto& slot : sim.data().weld_rows) EXPECT_TRUE(slot.pushed);
}

}  // namespace
