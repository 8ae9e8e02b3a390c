// Contact rows built straight from a stepped world's contacts and the step's
// pipeline data.

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_collision/low/constraint/build_contact_constraints.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using namespace contact_world;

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
    // The step's pipeline data, returned to the thread's pools with the last step's
    // contact constraints (the rows' parameters and friction axes) in it.
    auto pipeline_data = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer unilateral;
    tarvensim_core::pipeline::constraints::buffer::EqualityBuffer equality;
    unilateral.reset(6);
    equality.reset(6);
    tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext ctx{
        sim.model, sim.state, *pipeline_data, tarven_utils::mem::MEM_POOL(), unilateral, equality, 0.005f};
    tarvensim_collision::low::constraint::BuildContactConstraints{}.build_constraints(ctx);
    return unilateral.row_count();
  };
  EXPECT_GT(build(6), 0u);
  EXPECT_EQ(fault_message([&] { build(5); }), "degree of freedom 5 out of range (5)");
  EXPECT_EQ(fault_message([&] { build(2); }), "degree of freedom 2 out of range (2)");
}

}  // namespace
