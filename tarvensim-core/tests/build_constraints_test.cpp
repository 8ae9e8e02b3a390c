/*
 * Tests how constraint rows, damping rows and mass blocks are gathered into one islanded system.
 * Each test builds a small scene, adds plug-ins that couple links or emit chosen rows, runs the
 * stages up to the constraint build, and compares the system's arrays. Rows are numbered in two
 * ways, in the order the plug-ins append them to a buffer and in island order, and degrees of
 * freedom likewise by world and by place within their island. The last test steps a whole world to
 * check the reports.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "build_run.hpp"
#include "step_fixtures.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/friction_loss_lambdas.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin_data.hpp"
#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"
#include "test_plugins.hpp"

namespace {

using namespace build_run;
using namespace step_fixtures;
using namespace tarvensim_core::pipeline;
using constraints::ConstraintData;
using constraints::island::ConstraintIslandHierarchy;
using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::IslandRowMaps;
using constraints::plugin::ConstraintPluginData;
using test_plugins::add_constraint_plugin;
using test_plugins::add_damping_plugin;
using test_plugins::DofPairDamper;
using test_plugins::FrictionPairs;
using test_plugins::LinkCoupling;
using test_plugins::ProbeLog;
using test_plugins::RowProbe;

// All bits set: stands for no parent among DOF parents, and for an island that is not one run of
// world DOFs.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

TEST(BuildConstraints, WithoutRowsTheSystemStillHoldsBlocksAndDofArrays) {
  BuildRun build(three_articulations());
  // Four different values, so that a DOF landing in the wrong place would show in the system's
  // velocities.
  build.world.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel = {1.0f, 2.0f, 3.0f, 4.0f};
  build.run();
  const auto& system = build.system();
  EXPECT_EQ(build.data().unilateral_buffer.row_count(), 0u);
  EXPECT_EQ(build.data().equality_buffer.row_count(), 0u);
  EXPECT_TRUE(system.lambda.empty());
  EXPECT_EQ(system.v, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  // With nothing coupled, each articulation is an island of its own and the island order is the
  // world's, so these arrays equal the world's without any reordering.
  EXPECT_EQ(system.bias_force, build.world.get<inertia_force::InertiaMatrixBiasForce>().bias_force);
  EXPECT_EQ(system.inertia_values, build.world.get<inertia_force::InertiaMatrixBiasForce>().inertia_matrix);
  // Only DOF 1 has a parent, DOF 0: the two belong to the articulation of links 1 and 2, and the
  // other DOFs are roots.
  EXPECT_EQ(system.dof_parents, (std::vector<std::uint64_t>{kNone, 0, kNone, kNone}));
  // Each island has its own offsets starting from 0, one more than it has mass groups: {0, 2}, {0,
  // 1}, {0, 1}. The element offsets below follow the same pattern with squared sizes, so the block
  // of two DOFs takes 4 elements.
  EXPECT_EQ(system.block_row_offsets, (std::vector<std::uint64_t>{0, 2, 0, 1, 0, 1}));
  EXPECT_EQ(system.block_element_offsets, (std::vector<std::uint64_t>{0, 4, 0, 1, 0, 1}));
  ASSERT_EQ(system.partitions.size(), 3u);
  // The last island comes after 3 DOFs, after two islands with 2 offsets each, so its offsets
  // start at 4, and after 4 + 1 mass elements, so its inertia starts at 5.
  const auto& p = system.partitions[2];
  EXPECT_EQ(std::vector<std::uint64_t>({p.dof_start, p.num_dofs, p.block_offset_start, p.num_massgroups,
                                        p.inertia_start, p.inertia_len, p.num_unilateral, p.num_equality}),
            std::vector<std::uint64_t>({3, 1, 4, 1, 5, 1, 0, 0}));
}

TEST(BuildConstraints, DisabledConstraintsCallNoPluginAndCountNoRows) {
  auto log = std::make_shared<ProbeLog>();
  Options options;
  options.disable_constraints = true;
  BuildRun build(three_articulations(options));
  add_constraint_plugin(build.model, std::make_unique<RowProbe>(log, true, std::vector<RowProbe::Row>{{{0, 1.0f}}}));
  build.run();
  EXPECT_EQ(log->build_calls, 0);
  const auto& plugin_data = build.pipeline_data.data.get<ConstraintPluginData>();
  // The offsets are still written, one more than there are plug-ins, and all zero, so that a
  // reader finds an empty range for each plug-in.
  EXPECT_EQ(plugin_data.unilateral_row_offsets, std::vector<std::uint64_t>(4, std::uint64_t{0}));
  EXPECT_EQ(plugin_data.equality_row_offsets, std::vector<std::uint64_t>(4, std::uint64_t{0}));
}

TEST(BuildConstraints, RowsGoToTheirIslandsInBufferOrder) {
  auto log = std::make_shared<ProbeLog>();
  auto hinge = pendulum_link();
  hinge.friction_loss = 1.0f;
  BuildRun build(scene_model(hinge_scene(hinge, pendulum_link()), Options{}));
  // Unilateral rows on island 1, island 0, island 1; one equality row on island 1.
  add_constraint_plugin(build.model, std::make_unique<RowProbe>(
                                         log, true, std::vector<RowProbe::Row>{{{1, 1.0f}}, {{0, 2.0f}}, {{1, 3.0f}}},
                                         std::vector<RowProbe::Row>{{{1, 4.0f}}}));
  // A stored impulse from an earlier step; it has to come out as the friction row's starting
  // lambda.
  build.world.try_get_mut<constraints::joint::frictionloss::FrictionLossLambdas>()->states[0].impulse = 0.5f;
  build.run();
  const ConstraintData& data = build.data();
  // Buffer rows: 0 the friction row (island 0), then the probe's 1, 2, 3.
  EXPECT_EQ(log->unilateral_rows_before, 1u);
  // Island 0 takes buffer rows 0 and 2, island 1 takes 1 and 3, each keeping the buffer's order.
  // The permutation only swaps 1 and 2, so its inverse below is the same list.
  EXPECT_EQ(data.unilateral_new_to_old, (std::vector<std::uint64_t>{0, 2, 1, 3}));
  EXPECT_EQ(data.unilateral_old_to_new, (std::vector<std::uint64_t>{0, 2, 1, 3}));
  EXPECT_EQ(data.equality_new_to_old, std::vector<std::uint64_t>{0});
  // In buffer order the starting impulses are 0.5, 0, 0.25, 0.5; picking rows 0, 2, 1, 3 gives the
  // list expected here.
  EXPECT_EQ(data.system.lambda, (std::vector<float>{0.5f, 0.25f, 0.0f, 0.5f}));
  EXPECT_EQ(data.system.eq_lambda, std::vector<float>{0.0f});
  EXPECT_EQ(data.system.uni_jacobians.values, (std::vector<float>{1.0f, 2.0f, 1.0f, 3.0f}));
  // Unilateral and equality rows are counted apart: island 1 starts at unilateral row 2, behind
  // island 0's two rows, but at equality row 0.
  const auto& p = data.system.partitions;
  EXPECT_EQ(std::vector<std::uint64_t>({p[0].unilateral_start, p[0].num_unilateral, p[1].unilateral_start,
                                        p[1].num_unilateral, p[1].equality_start, p[1].num_equality}),
            std::vector<std::uint64_t>({0, 2, 2, 2, 0, 1}));
  const auto& offsets = build.pipeline_data.data.get<ConstraintPluginData>().unilateral_row_offsets;
  // Row ranges by plug-in in buffer order: friction has row 0, the next plug-in has none, and the
  // probe has rows 1 to 3.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 1, 1, 4}));
}

// The couplings join all three articulations into one island, while the damper joins only the
// first and the last into a mass group. The group's DOFs are numbered together, so local order
// departs from world order.
TEST(BuildConstraints, ARowAcrossGroupsReachesItsIslandInLocalOrder) {
  auto log = std::make_shared<ProbeLog>();
  BuildRun build(three_articulations());
  add_constraint_plugin(build.model, std::make_unique<LinkCoupling>(
                                         std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {3, 4}}));
  // Groups {0, 2} (root 0), then {1}: local DOFs 0 → 0, 1 → 1, 3 → 2, 2 → 3.
  add_damping_plugin(
      build.model, std::make_unique<DofPairDamper>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}, 5.0f));
  add_constraint_plugin(build.model,
                        std::make_unique<RowProbe>(log, true, std::vector<RowProbe::Row>{{{2, 7.0f}, {3, 8.0f}}}));
  build.run();
  const auto& system = build.system();
  // The probe wrote DOF 2 with 7 and DOF 3 with 8. These become local 3 and local 2, and the
  // entries are sorted by local column, so 8 now comes first.
  EXPECT_EQ(system.uni_jacobians.col_indices, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(system.uni_jacobians.values, (std::vector<float>{8.0f, 7.0f}));
  // The damper over DOFs 0 and 3, in its group's numbering.
  EXPECT_EQ(system.damping_jacobians.indices, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(system.damping_jacobians.values, (std::vector<float>{1.0f, -1.0f}));
  // The damping row is as wide as its group, 3 DOFs, and not as the island, which has 4.
  EXPECT_EQ(system.damping_jacobians.dims, std::vector<std::uint64_t>{3});
  EXPECT_EQ(system.damping_coefficients, std::vector<float>{5.0f});
  EXPECT_EQ(system.articulation_indices, std::vector<std::uint64_t>{0});
  // DOF parents inside the group block; the group block holds both mass blocks.
  EXPECT_EQ(system.dof_parents, (std::vector<std::uint64_t>{kNone, 0, kNone, kNone}));
  const auto& mass = build.world.get<inertia_force::InertiaMatrixBiasForce>().inertia_matrix;
  // A 3 by 3 block: the first articulation's 2 by 2 block in the upper left, the last one's single
  // element in the corner, and zeros between them because separate articulations share no inertia.
  const std::vector<float> group_block = {mass[0], mass[1], 0.0f, mass[2], mass[3], 0.0f, 0.0f, 0.0f, mass[5]};
  EXPECT_EQ(std::vector<float>(system.inertia_values.begin(), system.inertia_values.begin() + 9), group_block);
  // The middle articulation's element follows the group's nine, although it comes before mass[5]
  // in the world's array.
  EXPECT_EQ(system.inertia_values[9], mass[4]);
}

// An island whose articulations keep the world's DOF order without gaps is
// marked with its first world DOF; its rows' columns are then that far below
// their DOFs. Any other island is marked kNone.
TEST(BuildConstraints, AnIslandNumberedAsOneRunOfWorldDofsIsMarkedWithItsStart) {
  using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  // One expected run start for each island, in island order. Coupling links 3 and 4, for example,
  // gives an island with DOF 0 and 1, starting at 0, and one with DOF 2 and 3, starting at 2.
  struct Case {
    Pairs coupled_links;
    Pairs damped_dofs;
    std::vector<std::uint64_t> runs;
  };
  // Articulations: links 1–2 (DOFs 0, 1), link 3 (DOF 2), link 4 (DOF 3).
  const Case cases[] = {
      {{}, {}, {0, 2, 3}},
      {{{1, 3}}, {}, {0, 3}},
      {{{3, 4}}, {}, {0, 2}},
      // Groups {0, 2} then {1}: DOF 3 is local 2 and DOF 2 local 3.
      {{{1, 3}, {3, 4}}, {{0, 3}}, {kNone}},
  };
  for (const Case& c : cases) {
    BuildRun build(three_articulations());
    add_constraint_plugin(build.model, std::make_unique<LinkCoupling>(c.coupled_links));
    // Without damped pairs no damper is added, so each articulation stays a mass group of its own.
    if (!c.damped_dofs.empty()) {
      add_damping_plugin(build.model, std::make_unique<DofPairDamper>(c.damped_dofs, 5.0f));
    }
    build.run();
    EXPECT_EQ(build.pipeline_data.data.get<ConstraintIslandHierarchy>().island_dof_runs, c.runs);
  }
}

/// The system's row sets and per-row values as the island writers append them, row
/// by row in island order, from the buffers and maps the build left.
IslandedDynamicSystem rows_through_writers(const BuildRun& build) {
  const ConstraintData& data = build.data();
  const auto& hierarchy = build.pipeline_data.data.get<ConstraintIslandHierarchy>();
  // A copy, so the build's own system stays as it was for the comparison. The partitions are still
  // needed after the reset, as both loops read their row ranges from them.
  IslandedDynamicSystem system = data.system;
  system.reset(system.v.size(), system.inertia_values.size());
  // The map from old to new rows is needed as well because a friction row names its normal row by
  // buffer number, which changes with the reordering.
  const IslandRowMaps maps{hierarchy.dof_to_local, data.dof_to_island, data.unilateral_old_to_new,
                           hierarchy.island_dof_runs};
  for (std::uint64_t i = 0; i < system.partitions.size(); ++i) {
    auto writer = system.unilateral_writer(maps, i);
    const auto& p = system.partitions[i];
    for (std::uint64_t j = p.unilateral_start; j < p.unilateral_start + p.num_unilateral; ++j) {
      // The loop counts in island order, and the map leads back to the row's place in the buffer.
      writer.push(data.unilateral_buffer, data.unilateral_new_to_old[j]);
    }
  }
  for (std::uint64_t i = 0; i < system.partitions.size(); ++i) {
    auto writer = system.equality_writer(maps, i);
    const auto& p = system.partitions[i];
    for (std::uint64_t j = p.equality_start; j < p.equality_start + p.num_equality; ++j) {
      writer.push(data.equality_buffer, data.equality_new_to_old[j]);
    }
  }
  return system;
}

// The build copies every row of a world of several islands into its island in one
// pass; what it leaves is what the island writers give row by row: islands numbered as
// runs of world DOFs and not, rows out of the islands' order, a row spanning two groups
// (out of local order), friction rows naming their normal rows.
TEST(BuildConstraints, RowsCopiedInOnePassAreTheIslandWritersRows) {
  using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  using Rows = std::vector<FrictionPairs::Row>;
  struct Case {
    Pairs coupled_links;
    Pairs damped_dofs;
    Rows rows;
  };
  // Articulations: links 1–2 (DOFs 0, 1), link 3 (DOF 2), link 4 (DOF 3), link 5 (DOF 4).
  const Rows per_articulation = {{{4, 9.0f}}, {{0, 1.0f}, {1, 2.0f}}, {{2, -0.5f}}, {{3, 0.75f}}, {{1, -3.0f}}};
  Rows with_bc = per_articulation;
  // A row on DOF 2 and 3 is allowed only where links 3 and 4 share an island; the case using these
  // rows couples them.
  with_bc.push_back({{2, 1.5f}, {3, -2.5f}});
  Rows with_ab = per_articulation;
  with_ab.push_back({{1, 0.5f}, {2, 4.0f}});
  Rows across_groups = with_bc;
  // With DOF 3 as local 2 and DOF 2 as local 3, this row must come out as columns 0, 2, 3 with
  // values -1.25, 0.125, 6.
  across_groups.push_back({{0, -1.25f}, {2, 6.0f}, {3, 0.125f}});
  const Case cases[] = {
      {{}, {}, per_articulation},
      {{{3, 4}}, {}, with_bc},
      {{{1, 3}}, {}, with_ab},
      // Groups {0, 2} then {1}: DOF 3 is local 2 and DOF 2 local 3.
      {{{1, 3}, {3, 4}}, {{0, 3}}, across_groups},
  };
  for (const Case& c : cases) {
    BuildRun build(four_articulations());
    add_constraint_plugin(build.model, std::make_unique<LinkCoupling>(c.coupled_links));
    if (!c.damped_dofs.empty()) {
      add_damping_plugin(build.model, std::make_unique<DofPairDamper>(c.damped_dofs, 5.0f));
    }
    add_constraint_plugin(build.model, std::make_unique<FrictionPairs>(c.rows));
    build.run();
    const IslandedDynamicSystem& got = build.system();
    // Link 5 is never coupled, so each case has at least two islands, which the copy in one pass
    // is meant for.
    ASSERT_GE(got.partitions.size(), 2u);
    // The plug-in appends two buffer rows for each row listed, a normal and a friction row: five
    // listed rows make ten.
    ASSERT_EQ(build.data().unilateral_buffer.row_count(), 2 * c.rows.size());
    const IslandedDynamicSystem want = rows_through_writers(build);
    expect_same_rows(got, want);
  }
}

// Nothing couples the articulations of DOF 0 and DOF 2, so a row over both belongs to no single
// island. The build faults and does not drop the entry.
TEST(BuildConstraints, ARowOutsideItsIslandFaults) {
  auto log = std::make_shared<ProbeLog>();
  BuildRun build(three_articulations());
  add_constraint_plugin(build.model,
                        std::make_unique<RowProbe>(log, true, std::vector<RowProbe::Row>{{{0, 1.0f}, {2, 1.0f}}}));
  EXPECT_EQ(fault_message([&] { build.run(); }), "constraint row entry on DOF 2 lies outside island 0");
}

TEST(BuildConstraints, ADamperOutsideItsGroupFaults) {
  BuildRun build(three_articulations());
  // The last argument keeps the plug-in from uniting the two articulations it damps, so DOF 3
  // stays outside the group of DOF 0.
  add_damping_plugin(build.model, std::make_unique<DofPairDamper>(
                                      std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}, 5.0f, false));
  EXPECT_EQ(fault_message([&] { build.run(); }),
            "implicit damping row 0 has an entry on degree of freedom 3 outside its effective-mass group 0");
}

TEST(BuildConstraints, ReportsCountRowsByPluginName) {
  auto log = std::make_shared<ProbeLog>();
  auto hinge = pendulum_link();
  hinge.friction_loss = 1.0f;
  SteppedWorld sim(scene_model(hinge_scene(hinge), Options{}));
  add_constraint_plugin(sim.model, std::make_unique<RowProbe>(log, true, std::vector<RowProbe::Row>(3, {{0, 1.0f}})));
  // The switch is part of the model and is read during the step, so it can be turned on or off
  // between steps.
  tarvensim_core::query::query<constraints::ConstraintsReportModel&>(sim.model.store_mut()).enabled = true;
  sim.step();
  const auto& report = sim.world.get<constraints::BuildConstraintReport>();
  EXPECT_EQ(report.unilateral_rows, (std::map<std::string, std::uint64_t>{{"joint_friction", 1}, {"probe", 3}}));
  // A plug-in without rows gets no entry with a zero count; the map stays empty.
  EXPECT_TRUE(report.equality_rows.empty());
  EXPECT_TRUE(sim.world.contains<constraints::SolveConstraintsReport>());

  tarvensim_core::query::query<constraints::ConstraintsReportModel&>(sim.model.store_mut()).enabled = false;
  sim.step();
  // Switching reports off also removes those of the step before, so nobody reads counts that no
  // longer match the world.
  EXPECT_FALSE(sim.world.contains<constraints::BuildConstraintReport>());
  EXPECT_FALSE(sim.world.contains<constraints::SolveConstraintsReport>());
}

}  // namespace
