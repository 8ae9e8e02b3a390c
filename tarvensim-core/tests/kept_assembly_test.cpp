// A world of one island built again with the last build's layout and rows' shape keeps
// the structure of its islanded system and takes the new values: whatever changed between
// the two builds, the second leaves what one whole assembly of the same inputs gives.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "build_run.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "test_plugins.hpp"

namespace {

using build_run::BuildRun;
using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::pipeline::constraints::ConstraintData;
using test_plugins::FrictionPairs;
using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Rows = std::vector<FrictionPairs::Row>;

/// What a build is made of: the links coupled into islands, the rows of the friction
/// pairs (a normal, a friction and an equality row each), a change of DOF 2's velocity
/// and the dampers (one a pair of DOFs, all of one value).
struct Inputs {
  Pairs coupled_links;
  Rows rows;
  float velocity_change = 0.0f;
  Pairs damped_dofs = {};
  float damping = 0.0f;
};

/// `four_articulations` (links 1–2: DOFs 0, 1; link 3: DOF 2; link 4: DOF 3; link 5:
/// DOF 4), all of them one island.
const Pairs kOneIsland = {{1, 3}, {3, 4}, {4, 5}};
/// Links 1–3 one island, links 4 and 5 another.
const Pairs kTwoIslands = {{1, 3}, {4, 5}};
/// Rows inside the islands of either layout.
const Rows kRows = {{{0, 1.0f}, {1, 2.0f}}, {{3, -0.5f}, {4, 0.75f}}};

struct Case {
  std::string name;
  Inputs first;
  Inputs second;
};

/// A build of `inputs` run once, with its friction pairs for a later change of rows.
struct Built {
  explicit Built(const Inputs& inputs) : run(std::make_unique<BuildRun>(build_run::four_articulations())) {
    auto coupling = std::make_unique<test_plugins::LinkCoupling>(inputs.coupled_links);
    links = coupling.get();
    test_plugins::add_constraint_plugin(run->model, std::move(coupling));
    auto plugin = std::make_unique<FrictionPairs>(inputs.rows);
    pairs = plugin.get();
    test_plugins::add_constraint_plugin(run->model, std::move(plugin));
    auto damper = std::make_unique<test_plugins::DofPairDamper>(inputs.damped_dofs, inputs.damping);
    dampers = damper.get();
    test_plugins::add_damping_plugin(run->model, std::move(damper));
    build(inputs);
  }

  /// The build again, on `inputs`' couplings, rows and dampers and with its velocity change.
  void build(const Inputs& inputs) {
    links->set_links(inputs.coupled_links);
    pairs->set_rows(inputs.rows);
    dampers->set_dampers(inputs.damped_dofs, inputs.damping);
    run->world.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel[2] += inputs.velocity_change;
    run->run();
  }

  std::unique_ptr<BuildRun> run;
  test_plugins::LinkCoupling* links = nullptr;
  FrictionPairs* pairs = nullptr;
  test_plugins::DofPairDamper* dampers = nullptr;
};

void expect_same_partitions(const IslandedDynamicSystem& got, const IslandedDynamicSystem& want) {
  ASSERT_EQ(got.partitions.size(), want.partitions.size());
  for (std::size_t i = 0; i < got.partitions.size(); ++i) {
    const auto& a = got.partitions[i];
    const auto& b = want.partitions[i];
    const auto fields = [](const auto& p) {
      return std::vector<std::uint64_t>{p.dof_start,         p.num_dofs,          p.block_offset_start,
                                        p.num_massgroups,    p.inertia_start,     p.inertia_len,
                                        p.damping_start,     p.num_damping_forces, p.has_joint_damping,
                                        p.unilateral_start,  p.num_unilateral,    p.equality_start,
                                        p.num_equality};
    };
    EXPECT_EQ(fields(a), fields(b)) << "island " << i;
  }
}

/// Every array of the assembly: the system's as the solver receives it, the row maps and
/// the DOFs' islands.
void expect_same_assembly(const ConstraintData& got, const ConstraintData& want) {
  const IslandedDynamicSystem& a = got.system;
  const IslandedDynamicSystem& b = want.system;
  EXPECT_EQ(a.v, b.v);
  EXPECT_EQ(a.acceleration, b.acceleration);
  EXPECT_EQ(a.explicit_force, b.explicit_force);
  EXPECT_EQ(a.explicit_acceleration, b.explicit_acceleration);
  EXPECT_EQ(a.bias_force, b.bias_force);
  EXPECT_EQ(a.joint_damping, b.joint_damping);
  EXPECT_EQ(a.dof_parents, b.dof_parents);
  EXPECT_EQ(a.lambda, b.lambda);
  EXPECT_EQ(a.eq_lambda, b.eq_lambda);
  build_run::expect_same_rows(a, b);
  expect_same_partitions(a, b);
  EXPECT_EQ(a.inertia_values, b.inertia_values);
  EXPECT_EQ(a.inertia_values_in_double, b.inertia_values_in_double);
  EXPECT_EQ(a.block_row_offsets, b.block_row_offsets);
  EXPECT_EQ(a.block_element_offsets, b.block_element_offsets);
  EXPECT_EQ(a.damping_jacobians.indices, b.damping_jacobians.indices);
  EXPECT_EQ(a.damping_jacobians.values, b.damping_jacobians.values);
  EXPECT_EQ(a.damping_jacobians.dims, b.damping_jacobians.dims);
  EXPECT_EQ(a.damping_jacobians.ranges, b.damping_jacobians.ranges);
  EXPECT_EQ(a.damping_coefficients, b.damping_coefficients);
  EXPECT_EQ(a.articulation_indices, b.articulation_indices);
  EXPECT_EQ(got.unilateral_new_to_old, want.unilateral_new_to_old);
  EXPECT_EQ(got.unilateral_old_to_new, want.unilateral_old_to_new);
  EXPECT_EQ(got.equality_new_to_old, want.equality_new_to_old);
  EXPECT_EQ(got.equality_old_to_new, want.equality_old_to_new);
  EXPECT_EQ(got.dof_to_island, want.dof_to_island);
}

TEST(KeptAssembly, ASecondBuildGivesWhatOneWholeAssemblyGives) {
  const Rows new_values = {{{0, -3.0f}, {1, 0.25f}}, {{3, 8.0f}, {4, -1.5f}}};
  const Rows one_more = {{{0, 1.0f}, {1, 2.0f}}, {{3, -0.5f}, {4, 0.75f}}, {{2, 2.0f}}};
  const Rows one_fewer = {{{3, -0.5f}, {4, 0.75f}}};
  const Rows columns_moved = {{{0, 1.0f}, {1, 2.0f}}, {{2, -0.5f}, {4, 0.75f}}};
  const Rows out_of_order = {{{0, 1.0f}, {1, 2.0f}}, {{4, -0.5f}, {3, 0.75f}}};
  // The buffer drops an entry of magnitude at or below 1e-4.
  const Rows entry_dropped = {{{0, 1.0f}, {1, 2.0f}}, {{3, -0.5f}, {4, 1e-5f}}};
  const Rows outside_the_world = {{{0, 1.0f}, {1, 2.0f}}, {{3, -0.5f}, {9, 0.75f}}};
  const Case cases[] = {
      {"nothing changed", {kOneIsland, kRows}, {kOneIsland, kRows}},
      {"new values in the same shape", {kOneIsland, kRows}, {kOneIsland, new_values}},
      {"a new velocity", {kOneIsland, kRows}, {kOneIsland, kRows, 0.5f}},
      {"a row added", {kOneIsland, kRows}, {kOneIsland, one_more}},
      {"a row gone", {kOneIsland, kRows}, {kOneIsland, one_fewer}},
      {"every row gone", {kOneIsland, kRows}, {kOneIsland, {}}},
      {"rows where there were none", {kOneIsland, {}}, {kOneIsland, kRows}},
      {"a row's columns moved", {kOneIsland, kRows}, {kOneIsland, columns_moved}},
      {"a row out of order", {kOneIsland, kRows}, {kOneIsland, out_of_order}},
      {"an island split", {kOneIsland, kRows}, {kTwoIslands, kRows}},
      {"two islands joined", {kTwoIslands, kRows}, {kOneIsland, kRows}},
      {"two islands kept", {kTwoIslands, kRows}, {kTwoIslands, new_values}},
      {"an entry dropped", {kOneIsland, kRows}, {kOneIsland, entry_dropped}},
      {"a row outside the world", {kOneIsland, kRows}, {kOneIsland, outside_the_world}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built twice(c.first);
    Inputs second = c.second;
    // The reference's velocity changes by the first build's and the second's.
    Inputs whole = c.second;
    whole.velocity_change += c.first.velocity_change;
    if (c.name == "a row outside the world") {
      // Both refuse it alike, and the build after the refusal is whole again.
      EXPECT_EQ(fault_message([&] { twice.build(second); }), fault_message([&] { Built{whole}; }));
      twice.build(c.first);
      expect_same_assembly(twice.run->data(), Built(c.first).run->data());
      continue;
    }
    twice.build(second);
    expect_same_assembly(twice.run->data(), Built(whole).run->data());
  }
}

TEST(KeptAssembly, DampersKeepTheStructureOnlyWhileTheyAreTheSame) {
  // DOFs 0 and 1 are one articulation's; DOFs 3 and 4, two articulations that their
  // damper puts in one effective-mass group.
  const Pairs inside = {{0, 1}};
  const Pairs across = {{3, 4}};
  const Pairs both = {{0, 1}, {3, 4}};
  const Rows new_values = {{{0, -3.0f}, {1, 0.25f}}, {{3, 8.0f}, {4, -1.5f}}};
  struct DamperCase {
    std::string name;
    Inputs first;
    Inputs second;
    bool kept;
  };
  const DamperCase cases[] = {
      {"the same dampers", {kOneIsland, kRows, 0.0f, inside, 2.0f}, {kOneIsland, new_values, 0.5f, inside, 2.0f}, true},
      {"the same dampers across articulations",
       {kOneIsland, kRows, 0.0f, across, 2.0f},
       {kOneIsland, new_values, 0.0f, across, 2.0f},
       true},
      {"a new damping value", {kOneIsland, kRows, 0.0f, inside, 2.0f}, {kOneIsland, kRows, 0.0f, inside, 3.0f}, false},
      {"a damper added", {kOneIsland, kRows, 0.0f, inside, 2.0f}, {kOneIsland, kRows, 0.0f, both, 2.0f}, false},
      {"a damper gone", {kOneIsland, kRows, 0.0f, both, 2.0f}, {kOneIsland, kRows, 0.0f, inside, 2.0f}, false},
      {"dampers where there were none", {kOneIsland, kRows}, {kOneIsland, kRows, 0.0f, inside, 2.0f}, false},
      {"every damper gone", {kOneIsland, kRows, 0.0f, inside, 2.0f}, {kOneIsland, kRows}, false},
  };
  for (const DamperCase& c : cases) {
    SCOPED_TRACE(c.name);
    Built twice(c.first);
    const std::uint64_t structure = twice.run->data().system.structure_id;
    twice.build(c.second);
    Inputs whole = c.second;
    whole.velocity_change += c.first.velocity_change;
    expect_same_assembly(twice.run->data(), Built(whole).run->data());
    EXPECT_EQ(twice.run->data().system.structure_id == structure, c.kept);
  }
}

}  // namespace
