#pragma once

// Constraint plug-ins called directly: a model's world, the thread's pipeline
// data and the two row buffers, with the contexts the build and solve stages
// hand to plug-ins.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/query/query.hpp"

namespace constraint_fixtures {

using tarvensim_core::model::Model;
using tarvensim_core::pipeline::constraints::buffer::EqualityBuffer;
using tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer;
using tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext;
using tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext;

struct PluginHarness {
  explicit PluginHarness(Model m) : model(std::move(m)), world(tarvensim_core::data::LowDataBuilder::build(model)) {
    const auto nv = model.store().get<tarvensim_core::model::scene::LowPhyScene>().num_dof_vel;
    unilateral.reset(nv);
    equality.reset(nv);
  }

  tarvensim_core::data::kinematics::DofKinematics& dof() {
    return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(world);
  }

  /// The context of `build_constraints` with time step h.
  ConstraintBuildContext build_ctx(float h) {
    return {model, world, pipeline_data, tarven_utils::mem::MEM_POOL(), unilateral, equality, h};
  }

  /// The context of `post_constraint_solved` for unilateral rows [0, impulses.size())
  /// stored in reverse island order (row r at impulses.size() − 1 − r).
  ConstraintSolvedContext solved_ctx(std::span<const float> impulses) {
    row_map.clear();
    for (std::size_t r = 0; r < impulses.size(); ++r) row_map.push_back(impulses.size() - 1 - r);
    return {model, impulses, row_map, {0, impulses.size()}, {}, {}, {}, world, pipeline_data};
  }

  Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::data::PipelineData pipeline_data;
  UnilateralBuffer unilateral;
  EqualityBuffer equality;
  std::vector<std::uint64_t> row_map;
};

}  // namespace constraint_fixtures
