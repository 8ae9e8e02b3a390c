/*
 * Runs the union and implicit-damping stages on small hand-built scenes and checks the damper rows
 * they leave. A row has one damping value plus a span of DOF indices and coefficients, and is
 * filed in the linked list of one mass group. Tests read the rows through a run's accessors, or
 * reopen the same records with a builder to append rows by hand, so the stages must have run
 * before a builder is taken. Hand-built hierarchies with missing slots provoke the lookup faults.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "step_fixtures.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_joint_damping.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"

namespace {

using namespace step_fixtures;
using tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy;
using tarvensim_core::pipeline::implicit_damping_force::BuildJointDamping;
using tarvensim_core::pipeline::implicit_damping_force::DampingEntry;
using tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForceBuilder;
using tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePluginSet;
using tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces;
using tarvensim_core::pipeline::implicit_damping_force::JointDamperRows;
using tarvensim_core::pipeline::implicit_damping_force::MassGroupToDampingForces;

/// A model's world with the union and implicit-damping stages run on it.
struct DampingRun {
  // The world is built from the member `model`, since `m` has been moved from by then. This relies
  // on `model` being declared before `world`.
  explicit DampingRun(Model m) : model(std::move(m)), world(tarvensim_core::data::LowDataBuilder::build(model)) {
    run_stages(pipeline_data);
  }

  /// The two stages on this model's world, their records written into `data`.
  void run_stages(tarvensim_core::data::PipelineData& data) {
    const tarvensim_core::pipeline::StepContext ctx{model, world, data};
    // The damping stage files rows by the hierarchy's groups, so the union stage has to run before
    // it on the same records.
    tarvensim_core::pipeline::union_::UnionStage{}.run_with_mems(ctx, tarven_utils::mem::MEM_POOL());
    tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce{}.run(ctx);
  }

  const ImplicitDampingForces& forces() const { return pipeline_data.data.get<ImplicitDampingForces>(); }
  const MassGroupToDampingForces& mass_groups() const { return pipeline_data.data.get<MassGroupToDampingForces>(); }
  const ConstraintIslandHierarchy& hierarchy() const { return pipeline_data.data.get<ConstraintIslandHierarchy>(); }

  /// The rows filed under a group, in list order.
  std::vector<std::uint64_t> rows_of(std::uint64_t group) const {
    std::vector<std::uint64_t> rows;
    mass_groups().for_each_row(group, [&](std::uint64_t row) { rows.push_back(row); });
    return rows;
  }

  ImplicitDampingForceBuilder builder() {
    // The builder appends straight into this run's records, so rows added through it show up in
    // `forces()` and `mass_groups()`, and the run must outlive it. The dereferences need both
    // records to exist, which the constructor's stage run ensures.
    return {model.store().get<tarvensim_core::model::scene::LowPhyScene>(),
            *pipeline_data.data.try_get_mut<ImplicitDampingForces>(),
            *pipeline_data.data.try_get_mut<MassGroupToDampingForces>(), hierarchy()};
  }

  Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::data::PipelineData pipeline_data;
};

/// Hinges (DOFs 0, 1) with absolute dampings `d0`, `d1`, then a spherical joint
/// (DOFs 2–4) whose damping is set to `ball` in the scene.
Model damped_model(float d0, float d1, float ball, Options options = {}) {
  LowPhySceneBuilder builder{Options{}};
  for (float d : {d0, d1}) {
    auto hinge = pendulum_link();
    hinge.spring_mode = tarvensim_core::model::scene_builder::SpringMode::Absolute;
    hinge.spring_b = d;
    builder.add_link(hinge);
  }
  builder.add_link(
      joint_link(LowJointKind::Spherical, 0, dynamics_fixtures::body(1.0f, {0, 0, -1}, {0.1f, 0.1f, 0.1f})));
  builder = finished(std::move(builder));
  // Index 2 is the joint, not a DOF: this one value is spread over the joint's DOFs 2, 3 and 4.
  builder.scene.joint_force_dampings[2] = ball;
  return scene_model(std::move(builder), options);
}

TEST(ImplicitDamping, JointDampingIsOneUnitRowPerDof) {
  DampingRun run(damped_model(2.0f, 0.0f, 1.5f));
  const ImplicitDampingForces& f = run.forces();
  // The undamped hinge on DOF 1 makes no row, so row numbers and DOFs drift apart: rows 0, 1, 2, 3
  // act on DOFs 0, 2, 3, 4.
  EXPECT_EQ(f.damping, (std::vector<float>{2.0f, 1.5f, 1.5f, 1.5f}));
  EXPECT_EQ(f.dof_indices, (std::vector<std::uint64_t>{0, 2, 3, 4}));
  EXPECT_EQ(f.coefficients, std::vector<float>(4, 1.0f));
  // Row r owns the entries from offset r up to offset r + 1, so four rows need five offsets.
  EXPECT_EQ(f.row_offsets, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(f.num_dofs, 5u);
  ASSERT_EQ(run.mass_groups().group_lists.size(), 3u);
  EXPECT_EQ(run.rows_of(0), std::vector<std::uint64_t>{0});
  // A group without dampers still has a list, an empty one, so lists can be looked up by group
  // number without a presence check.
  EXPECT_TRUE(run.rows_of(1).empty());
  EXPECT_EQ(run.rows_of(2), (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(ImplicitDamping, NegativeDampingAndDisabledDampingMakeNoRows) {
  struct Case {
    float d0, d1, ball;
    bool disable_damping;
  };
  // The cases are a negative ball damping, a NaN hinge damping, and positive dampings with the
  // option turned off. NaN compares false with every number, so a filter that rejects `d <= 0`
  // would let it through, while one that accepts `d > 0` drops it.
  for (const Case& c :
       std::vector<Case>{{0.0f, 0.0f, -1.0f, false}, {std::nanf(""), 0.0f, 0.0f, false}, {2.0f, 3.0f, 1.0f, true}}) {
    Options options;
    options.disable_damping = c.disable_damping;
    DampingRun run(damped_model(c.d0, c.d1, c.ball, options));
    // Activity follows the option and not the values: the first two cases are active and still
    // make no rows.
    EXPECT_EQ(BuildJointDamping{}.is_active(run.model), !c.disable_damping);
    // The leading 0 is present even without rows, which keeps the offsets one longer than the row
    // count.
    EXPECT_EQ(run.forces().row_offsets, std::vector<std::uint64_t>{0});
    EXPECT_TRUE(run.forces().damping.empty());
    ASSERT_EQ(run.mass_groups().group_lists.size(), 3u);
    for (std::uint64_t g = 0; g < 3; ++g) EXPECT_TRUE(run.rows_of(g).empty());
  }
  EXPECT_EQ(BuildJointDamping{}.name(), "joint_damping");
}

TEST(ImplicitDamping, BuilderFiltersKeepsOrderAndFilesByTheFirstListedDof) {
  // With zero dampings the stage itself files nothing, so the first row added by hand gets index
  // 0.
  DampingRun run(damped_model(0.0f, 0.0f, 0.0f));
  ImplicitDampingForceBuilder builder = run.builder();
  // Nothing, or nothing above 1e-4: no row.
  EXPECT_FALSE(builder.add(std::vector<DampingEntry>{}, 1.0f).first);
  EXPECT_FALSE(builder.add(std::optional<DampingEntry>{}, 1.0f).first);
  // The limit is exclusive and applies to the magnitude: entries of exactly 1e-4 and -1e-4 are
  // both dropped, and a row left with no entries is not made.
  EXPECT_FALSE(builder.add(std::vector<DampingEntry>{{0, 1e-4f}, {1, -1e-4f}}, 1.0f).first);
  EXPECT_EQ(run.forces().row_offsets, std::vector<std::uint64_t>{0});
  // Listed order, no merging; the row goes to the group of DOF 2 although its entry is dropped.
  EXPECT_EQ(builder.add(std::vector<DampingEntry>{{2, 1e-5f}, {4, 0.5f}, {3, 0.25f}, {4, 0.5f}}, 3.0f),
            std::pair(true, std::uint64_t{0}));
  // A negative coefficient of large enough magnitude is kept with its sign. The returned pair
  // tells whether a row was made and which index it got.
  EXPECT_EQ(builder.add(std::optional<DampingEntry>{DampingEntry{1, -2.0f}}, 4.0f), std::pair(true, std::uint64_t{1}));
  EXPECT_EQ(run.forces().dof_indices, (std::vector<std::uint64_t>{4, 3, 4, 1}));
  EXPECT_EQ(run.forces().coefficients, (std::vector<float>{0.5f, 0.25f, 0.5f, -2.0f}));
  // Row 0 spans entries 0 to 2 (DOFs 4, 3, 4, the repeated DOF kept twice) and row 1 has entry 3
  // alone.
  EXPECT_EQ(run.forces().row_offsets, (std::vector<std::uint64_t>{0, 3, 4}));
  EXPECT_EQ(run.forces().damping, (std::vector<float>{3.0f, 4.0f}));
  EXPECT_EQ(run.rows_of(2), std::vector<std::uint64_t>{0});
  EXPECT_EQ(run.rows_of(1), std::vector<std::uint64_t>{1});
}

// A row's group comes from its first DOF through the scene and the hierarchy;
// an index outside a table faults, before anything is appended.
TEST(ImplicitDamping, ARowOnADofOutsideTheTablesFaults) {
  DampingRun run(damped_model(0.0f, 0.0f, 0.0f));
  ImplicitDampingForceBuilder builder = run.builder();
  // The model has DOFs 0 to 4, so 5 is the first index past the end.
  EXPECT_EQ(fault_message([&] { builder.add(DampingEntry{5, 1.0f}, 1.0f); }), "degree of freedom 5 out of range (5)");
  ConstraintIslandHierarchy unlaid = run.hierarchy();
  // Two slots remain for three articulations, so DOF 2, which belongs to articulation 2, passes
  // the DOF check and fails at the next table.
  unlaid.articulation_slots.pop_back();
  ImplicitDampingForceBuilder short_slots{builder.scene, builder.forces, builder.mass_groups, unlaid};
  EXPECT_EQ(fault_message([&] { short_slots.add(DampingEntry{2, 1.0f}, 1.0f); }), "articulation 2 out of range (2)");
  // The builder refers to `unlaid` instead of copying it, so this push changes what `short_slots`
  // sees. The slot exists again, but its marker is the largest 64-bit value, which then fails the
  // range check against the hierarchy's three entries.
  unlaid.articulation_slots.push_back(ConstraintIslandHierarchy::kUnassigned);
  EXPECT_EQ(fault_message([&] { short_slots.add(DampingEntry{2, 1.0f}, 1.0f); }),
            "hierarchy entry 18446744073709551615 out of range (3)");
  EXPECT_TRUE(run.forces().coefficients.empty());
  // Unit rows look up the group of each DOF, not only of the first.
  EXPECT_EQ(fault_message([&] { builder.add_unit_rows(4, 2, 1.0f); }), "degree of freedom 5 out of range (5)");
}

/// Everything the damper rows wrote, to compare two builds of them.
void expect_same_rows(const DampingRun& a, const DampingRun& b) {
  EXPECT_EQ(a.forces().damping, b.forces().damping);
  EXPECT_EQ(a.forces().dof_indices, b.forces().dof_indices);
  EXPECT_EQ(a.forces().coefficients, b.forces().coefficients);
  EXPECT_EQ(a.forces().row_offsets, b.forces().row_offsets);
  // A fatal assertion leaves just this helper, before the loop could index past the shorter
  // vector; the calling test carries on.
  ASSERT_EQ(a.mass_groups().group_lists.size(), b.mass_groups().group_lists.size());
  for (std::uint64_t g = 0; g < a.mass_groups().group_lists.size(); ++g) {
    // List ends and nodes are compared directly, not merely the rows a walk would visit, so both
    // builds must also have laid out their nodes in the same order.
    EXPECT_EQ(a.mass_groups().group_lists[g].first, b.mass_groups().group_lists[g].first) << g;
    EXPECT_EQ(a.mass_groups().group_lists[g].last, b.mass_groups().group_lists[g].last) << g;
  }
  ASSERT_EQ(a.mass_groups().nodes.size(), b.mass_groups().nodes.size());
  for (std::size_t n = 0; n < a.mass_groups().nodes.size(); ++n) {
    EXPECT_EQ(a.mass_groups().nodes[n].row, b.mass_groups().nodes[n].row) << n;
    EXPECT_EQ(a.mass_groups().nodes[n].next, b.mass_groups().nodes[n].next) << n;
  }
}

// The joint form holds a group's list end across the group's rows: the same rows, lists
// and faults as unit rows joint by joint, for two links of one group (a chain) on a
// group with a row already filed, a spherical joint's three DOFs, and a DOF whose
// lookup faults after rows were written.
TEST(ImplicitDamping, JointUnitRowsAreUnitRowsJointByJoint) {
  const auto chain_and_ball = [] {
    LowPhySceneBuilder builder{Options{}};
    builder.add_link(pendulum_link());
    builder.add_link(pendulum_link(1));
    builder.add_link(
        joint_link(LowJointKind::Spherical, 0, dynamics_fixtures::body(1.0f, {0, 0, -1}, {0.1f, 0.1f, 0.1f})));
    return scene_model(finished(std::move(builder)), Options{});
  };
  const std::vector<float> dampings{2.0f, 3.0f, 1.5f};
  for (const bool faults : {false, true}) {
    DampingRun joint_form(chain_and_ball());
    DampingRun row_form(chain_and_ball());
    ConstraintIslandHierarchy unlaid = joint_form.hierarchy();
    // The chain is articulation 0 and the ball articulation 1. Without the last slot, both hinges
    // resolve and the ball's first DOF faults, after the rows for DOFs 0 and 1.
    if (faults) unlaid.articulation_slots.pop_back();
    ImplicitDampingForceBuilder a = joint_form.builder();
    ImplicitDampingForceBuilder b = row_form.builder();
    // Both builders share `unlaid`, which suits them both because the two runs hold the same
    // model; each still writes to its own run's records.
    ImplicitDampingForceBuilder joint_builder{a.scene, a.forces, a.mass_groups, unlaid};
    ImplicitDampingForceBuilder row_builder{b.scene, b.forces, b.mass_groups, unlaid};
    const auto& joints = a.scene.joints.joints;
    ASSERT_EQ(joints.size(), dampings.size());
    // This gives group 0 a row beforehand, so the joint form has to continue from an existing list
    // end instead of starting a new list.
    joint_builder.add_unit_rows(0, 1, 9.0f);
    row_builder.add_unit_rows(0, 1, 9.0f);
    const auto joint_rows = [&] {
      JointDamperRows rows;
      rows.gather(a.scene, joints, dampings, 0);
      joint_builder.add_joint_unit_rows(rows);
    };
    const auto unit_rows = [&] {
      for (std::size_t j = 0; j < joints.size(); ++j) {
        row_builder.add_unit_rows(joints[j].dof_vel_start, joints[j].vel_count(), dampings[j]);
      }
    };
    if (faults) {
      EXPECT_EQ(fault_message(joint_rows), "articulation 1 out of range (1)");
      EXPECT_EQ(fault_message(unit_rows), "articulation 1 out of range (1)");
    } else {
      joint_rows();
      unit_rows();
    }
    // The comparison also runs after a fault: a list end that was held aside and not stored before
    // the fault left would show up here as a differing `last`.
    expect_same_rows(joint_form, row_form);
  }
}

// The joint rows are kept with the step's records for the model they were gathered for:
// records that served one model, stepped again for another, hold that model's rows.
TEST(ImplicitDamping, KeptJointRowsAreGatheredAgainForAnotherModel) {
  DampingRun first(damped_model(2.0f, 0.0f, 1.5f));
  DampingRun second(damped_model(0.0f, 3.0f, 0.5f));
  EXPECT_EQ(first.forces().damping, (std::vector<float>{2.0f, 1.5f, 1.5f, 1.5f}));
  // The second model's stages write into the first run's records. The damped hinge moves from DOF
  // 0 to DOF 1, so stale rows would differ in damping, DOF and group.
  second.run_stages(first.pipeline_data);
  EXPECT_EQ(first.forces().damping, (std::vector<float>{3.0f, 0.5f, 0.5f, 0.5f}));
  expect_same_rows(first, second);
  // Going back to the first model checks that the records follow a switch in either direction.
  first.run_stages(first.pipeline_data);
  EXPECT_EQ(first.forces().damping, (std::vector<float>{2.0f, 1.5f, 1.5f, 1.5f}));
  EXPECT_EQ(first.rows_of(0), std::vector<std::uint64_t>{0});
}

TEST(ImplicitDamping, GroupListsKeepTheOrderRowsWereAdded) {
  MassGroupToDampingForces lists;
  lists.reset(2);
  // The groups are interleaved on purpose: group 1's list has to link row 10 to row 12 past the
  // row filed for group 0 in between.
  lists.add(1, 10);
  lists.add(0, 11);
  lists.add(1, 12);
  std::vector<std::uint64_t> rows;
  lists.for_each_row(1, [&](std::uint64_t row) { rows.push_back(row); });
  EXPECT_EQ(rows, (std::vector<std::uint64_t>{10, 12}));
  EXPECT_EQ(lists.group_lists[0].first, lists.group_lists[0].last);
  EXPECT_TRUE(lists.has_rows(0));
  // The reset changes the group count and must also clear old list ends: group 1 had rows, and its
  // ends would otherwise refer to nodes that are gone.
  lists.reset(3);
  EXPECT_TRUE(lists.nodes.empty());
  EXPECT_EQ(lists.group_lists[1].first, MassGroupToDampingForces::kNone);
  EXPECT_FALSE(lists.has_rows(1));
  // Groups 0 to 2 exist now, and asking about group 3 faults instead of answering that it has no
  // rows.
  EXPECT_EQ(fault_message([&] { (void)lists.has_rows(3); }), "effective-mass group 3 out of range (3)");
}

}  // namespace
