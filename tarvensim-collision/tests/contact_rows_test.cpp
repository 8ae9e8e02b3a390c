// Contact rows built straight from a stepped world's contacts and the step's
// pipeline data.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_collision/low/constraint/build_contact_constraints.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/model/chain_dofs.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using namespace contact_world;

using tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer;

/// Runs the contact plug-in once on `sim`'s state into `unilateral` (reset to `dofs`
/// columns): `pipeline_data` is the step's pipeline data, returned to the thread's pools
/// with the last step's contact constraints (the rows' parameters and friction axes) in it.
void build_contact_rows(Sim& sim, tarvensim_core::data::PipelineData& pipeline_data, UnilateralBuffer& unilateral,
                        std::size_t dofs) {
  tarvensim_core::pipeline::constraints::buffer::EqualityBuffer equality;
  unilateral.reset(dofs);
  equality.reset(dofs);
  tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext ctx{
      sim.model, sim.state, pipeline_data, tarven_utils::mem::MEM_POOL(), unilateral, equality, 0.005f};
  tarvensim_collision::low::constraint::BuildContactConstraints{}.build_constraints(ctx);
}

/// `bodies` on the ground after five steps of 5 ms: `check`(sim, pipeline data, rows)
/// with the contact rows of that state (`dofs` columns) and the step's pipeline data.
template <class Check>
void check_rows_on_the_ground(std::vector<vsd::multibody::body::Body> bodies, std::size_t dofs, Check&& check) {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  world.hierarchy.bodies = std::move(bodies);
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  sim.step(5);
  auto pipeline_data = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
  UnilateralBuffer unilateral;
  build_contact_rows(sim, *pipeline_data, unilateral, dofs);
  check(sim, *pipeline_data->data.try_get<tarvensim_collision::low::data::ContactPipelineData>(), unilateral);
}

/// A box on the ground (DOFs 0 … 5) carrying an arm (DOF 6) that carries a hand (DOF 7),
/// and a post (DOF 8) that the hand overlaps by 1 cm: the hand's and the post's chains
/// share the base's six DOFs, and past them run on branches of their own.
vsd::multibody::body::Body base_with_branches() {
  auto base = free_body("base", geometry(ShapeType::Box, {0.1f, 0.1f, 0.1f}), {0.0f, 0.0f, 0.1f});
  auto arm = hinged_box("arm", {0.0f, 0.0f, 0.2f}, {0.05f, 0.05f, 0.05f});
  arm.children.push_back(hinged_box("hand", {0.1f, 0.0f, 0.0f}, {0.06f, 0.05f, 0.05f}));
  base.link.children = {std::move(arm), hinged_box("post", {0.2f, 0.0f, 0.2f}, {0.05f, 0.05f, 0.05f})};
  return base;
}

// A box resting on the ground: its contacts lie on the box's chain, DOFs 0 … 5. With
// world axes for five DOFs only, the first DOF beyond them is named, whichever of the
// chain's DOFs are checked to find that one is out of range.
TEST(ContactRows, AChainDofBeyondTheWorldAxesFaults) {
  vsd::World world;
  world.hierarchy.geoms = {ground()};
  world.hierarchy.bodies = {free_body("box", geometry(ShapeType::Box, {0.1f, 0.1f, 0.1f}), {0.0f, 0.0f, 0.1f})};
  world.simulate_option.timestep = 0.005f;
  Sim sim(world);
  sim.step(5);
  ASSERT_FALSE(sim.contacts().set.active_contacts.empty());

  const auto build = [&](std::size_t axis_count) {
    auto& axes = tarvensim_core::query::query<tarvensim_core::pipeline::forward::DofWorldAxes&>(sim.state);
    axes.axes.resize(6 * axis_count);
    auto pipeline_data = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    UnilateralBuffer unilateral;
    build_contact_rows(sim, *pipeline_data, unilateral, 6);
    return unilateral.row_count();
  };
  EXPECT_GT(build(6), 0u);
  EXPECT_EQ(fault_message([&] { build(5); }), "degree of freedom 5 out of range (5)");
  EXPECT_EQ(fault_message([&] { build(2); }), "degree of freedom 2 out of range (2)");
}

// Two boxes stacked on the ground, listed in either order (their contacts on two
// separate chains, DOFs 0 … 5 and 6 … 11), and a hinged hand touching a post on one
// base (two chains sharing the base's DOFs). Every sliding row (normal and friction)
// along u has as columns the union of the two chains' DOFs ascending, each entry the
// slice's (0 + axis · chain a's side of the row) + axis · chain b's side, u · (ṗ_b(y) −
// ṗ_a(x)), bit for bit: the normal row at x = p and y = q = p + n·depth, a friction row
// between two moving links at their middle x = y = p + n·depth/2 (one point, so that it
// leaves no moment), one against the ground at the link's own point. Entries at or below
// 1e-4 are dropped, but in a friction row between moving links, which keeps every entry
// above 1e-6 of its largest.
TEST(ContactRows, SlidingRowsSpanBothChainsInColumnOrder) {
  using tarvensim_core::pipeline::constraints::jacobian::axis_dot;
  using tarvensim_core::pipeline::constraints::jacobian::LinkPairLinearConstraintJacobi;
  const auto box = [](const char* name, float z) {
    return free_body(name, geometry(ShapeType::Box, {0.1f, 0.1f, 0.1f}), {0.0f, 0.0f, z});
  };
  struct Case {
    const char* name;
    std::vector<vsd::multibody::body::Body> bodies;
    std::size_t dofs;
    /// DOFs the chains of a contact between two moving links share.
    std::size_t shared;
  };
  const Case cases[] = {
      {"lower box first", {box("lower", 0.1f), box("upper", 0.3f)}, 12, 0},
      {"upper box first", {box("upper", 0.3f), box("lower", 0.1f)}, 12, 0},
      {"hand on a post", {base_with_branches()}, 9, 6},
  };
  for (const Case& test : cases) {
    check_rows_on_the_ground(test.bodies, test.dofs, [&](Sim& sim, const auto& pipeline,
                                                         UnilateralBuffer& unilateral) {
      const auto& axes =
          tarvensim_core::query::query<const tarvensim_core::pipeline::forward::DofWorldAxes&>(std::as_const(sim.state))
              .axes;
      const auto& chains =
          tarvensim_core::query::query<const tarvensim_collision::low::model::ChainDofs&>(sim.model.store());
      const auto& set = sim.contacts().set;
      std::size_t between_links = 0;
      for (const auto& row : pipeline.contact_rows) {
        const auto& active = set.active_contacts[row.active_index];
        const auto& c = set.contacts[active.contact_index];
        if (row.local_axis > (active.friction ? active.friction->count : 0)) continue;
        const auto& friction_axes = pipeline.constraints.friction_axes;
        const Eigen::Vector3f u =
            row.local_axis == 0 ? c.normal : friction_axes[active.friction->start + row.local_axis - 1].axis;
        const Eigen::Vector3f q = c.position + c.normal * c.depth;
        const Eigen::Vector3f middle = c.position + c.normal * (0.5f * c.depth);
        const bool one_point = row.local_axis > 0 && c.link_a != 0 && c.link_b != 0;
        const auto side_a = LinkPairLinearConstraintJacobi::side_a(u, one_point ? middle : c.position);
        const auto side_b = LinkPairLinearConstraintJacobi::side_b(u, one_point ? middle : q);
        std::map<std::uint64_t, float> slice;
        for (const std::uint64_t dof : chains.of(c.link_a)) slice[dof] += axis_dot(axes, dof, side_a);
        for (const std::uint64_t dof : chains.of(c.link_b)) slice[dof] += axis_dot(axes, dof, side_b);
        std::vector<std::pair<std::uint64_t, float>> expected(slice.begin(), slice.end());
        float largest = 0.0f;
        for (const auto& entry : expected) largest = std::max(largest, std::fabs(entry.second));
        const float least_kept = one_point ? UnilateralBuffer::relative_entry_floor(largest) : 1e-4f;
        std::erase_if(expected, [least_kept](const auto& entry) { return std::fabs(entry.second) <= least_kept; });
        const auto columns = unilateral.row_columns(row.row);
        const auto values = unilateral.row_values(row.row);
        ASSERT_EQ(columns.size(), expected.size()) << test.name << " row " << row.row;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          EXPECT_EQ(columns[i], expected[i].first) << test.name << " row " << row.row;
          EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(expected[i].second))
              << test.name << " row " << row.row << " column " << columns[i];
        }
        if (c.link_a == 0 || c.link_b == 0) continue;
        ++between_links;
        const auto a = chains.of(c.link_a), b = chains.of(c.link_b);
        EXPECT_EQ(std::ranges::mismatch(a, b).in1 - a.begin(), static_cast<std::ptrdiff_t>(test.shared)) << test.name;
      }
      EXPECT_GT(between_links, 0u) << test.name;
    });
  }
}

// A box on the ground and a smaller one on it: every normal row's W floor is the
// inverse masses of its two links summed (none for the ground), so that a normal the
// joints can barely move along keeps a regularisation; the friction rows have none.
TEST(ContactRows, NormalRowsFloorTheirWAtTheLinksInverseMasses) {
  check_rows_on_the_ground(
      {free_body("lower", geometry(ShapeType::Box, {0.2f, 0.2f, 0.1f}), {0.0f, 0.0f, 0.1f}),
       free_body("upper", geometry(ShapeType::Box, {0.1f, 0.1f, 0.1f}), {0.0f, 0.0f, 0.3f})},
      12, [](Sim& sim, const auto& pipeline, UnilateralBuffer& unilateral) {
        const auto& inertias =
            tarvensim_core::query::query<const tarvensim_core::model::link::LinkInertias&>(sim.model.store()).inertias;
        const auto inverse_mass = [&](std::uint64_t link) { return link == 0 ? 0.0f : 1.0f / inertias[link].mass; };
        const auto& set = sim.contacts().set;
        std::size_t normals[2] = {0, 0};  // on the ground, box on box
        for (const auto& row : pipeline.contact_rows) {
          const auto& c = set.contacts[set.active_contacts[row.active_index].contact_index];
          const float floor = unilateral.params[row.row].inv_eff_mass_floor;
          if (row.local_axis == 0) {
            EXPECT_FLOAT_EQ(floor, inverse_mass(c.link_a) + inverse_mass(c.link_b)) << c.link_a << " " << c.link_b;
            ++normals[c.link_a != 0 && c.link_b != 0];
          } else {
            EXPECT_EQ(floor, 0.0f) << "row " << row.row;
          }
        }
        EXPECT_GT(normals[0], 0u);
        EXPECT_GT(normals[1], 0u);
      });
}

}  // namespace
