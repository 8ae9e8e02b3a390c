// Throughput of the built-in step: one world of a hinge chain, and a batch of
// worlds stepped on the shared worker pool.

#include <cstdint>

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "world_batch.hpp"

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene_builder::LinkDesc;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;

/// A chain of `links` hinges, alternating about y and x, each carrying 1 kg at
/// 0.2 m below its joint, with light joint damping.
Model hinge_chain(std::uint64_t links) {
  Options options;
  options.timestep = 0.002f;
  LowPhySceneBuilder builder{options};
  for (std::uint64_t i = 0; i < links; ++i) {
    LinkDesc desc;
    desc.kind = LowJointKind::Hinge;
    desc.parent = i;
    desc.axis = i % 2 == 0 ? Eigen::Vector3f::UnitY() : Eigen::Vector3f::UnitX();
    desc.joint_frame.translation = Eigen::Vector3f(0, 0, i == 0 ? 0.0f : -0.2f);
    velkora_math::spatial::spatial_inertia::RigidBodyInertia body;
    body.mass = 1.0f;
    body.first_moment = Eigen::Vector3f(0, 0, -0.2f);
    body.inertia = velkora_math::SymmetricMat3{0.05f, 0, 0, 0.05f, 0, 0.01f};
    desc.inertia = body;
    builder.add_link(desc);
  }
  builder.compute_articulations();
  builder.compute_dof_to_link();

  Model model = Model::default_model();
  model.add_module(options);
  model.add_module(std::move(builder.scene));
  model.add_module(std::move(builder.link_inertias));
  model.add_module(std::move(builder.joint_armatures));
  model.add_module(std::move(builder.joint_friction_losses));
  model.add_module(std::move(builder.phys_materials));
  return model;
}

void BM_StepOneWorld(benchmark::State& state) {
  const Model model = hinge_chain(static_cast<std::uint64_t>(state.range(0)));
  const auto graph = tarvensim_core::pipeline::builtin_step_graph();
  world_batch::time_one_world(
      state, [&] { return tarvensim_core::data::build_instance_state(model); },
      [&](InstanceState& world) { tarvensim_core::pipeline::step_world(graph, model, world); });
}
BENCHMARK(BM_StepOneWorld)->Arg(7)->Arg(30);

void BM_StepBatch(benchmark::State& state) {
  const Model model = hinge_chain(7);
  const auto graph = tarvensim_core::pipeline::builtin_step_graph();
  world_batch::time_batch(
      state, state.range(0), [&] { return tarvensim_core::data::build_instance_state(model); },
      [&](InstanceState& world) { tarvensim_core::pipeline::step_world(graph, model, world); });
}
BENCHMARK(BM_StepBatch)->Arg(1024)->UseRealTime();

}  // namespace
