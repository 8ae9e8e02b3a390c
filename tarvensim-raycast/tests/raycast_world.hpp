/*
 * Turns scene-descriptor bodies into a compiled simulation that a test can step and query. The
 * free functions build descriptors, which the caller gathers into a world; Sim takes that world
 * over, compiles it with the broad-phase and contact plugins, and derives the instance state from
 * the resulting model. Stepping runs the step graph stored in the model against that same model
 * and state.
 */
#pragma once

// Compiled worlds with the broad phase and the contact pipeline, for ray casts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace raycast_world {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;

inline Geometry geometry(ShapeType shape, std::array<float, 3> size, Eigen::Vector3f position = {0, 0, 0},
                         Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity()) {
  Geometry g;
  g.shape = shape;
  g.size = size;
  g.position = position;
  g.orientation = orientation;
  return g;
}

/// A body with one geometry at `position`: free, or a mocap body.
inline vsd::multibody::body::Body body(const std::string& name, Geometry geom, Eigen::Vector3f position,
                                       bool mocap = false) {
  vsd::multibody::body::Body b;
  b.link.name = name;
  b.link.local_translation = position;
  b.link.geoms = {std::move(geom)};
  // A body gets either the mocap flag or a free joint, not both.
  if (mocap) b.mocap = true;
  else b.free = vsd::multibody::joint::FreeJoint{};
  return b;
}

/// A compiled weightless world whose broad phase publishes its workspace.
struct Sim {
  explicit Sim(vsd::World world) : model(compiled(std::move(world))), state(tarvensim_hl::model::make_data(model)) {
    broad_phase().report_flags.workspace = true;
  }

  static tarvensim_core::model::Model compiled(vsd::World world) {
    // Overwrites whatever gravity the caller's world had, so stepping does not pull free bodies
    // away from their given positions.
    world.simulate_option.gravity = std::array<float, 3>{0, 0, 0};
    tarvensim_hl::vsd2model::PluginSet steps;
    steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
    steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
    auto model = tarvensim_hl::vsd2model::compile_world(world, std::move(steps));
    if (!model) {
      // ADD_FAILURE records the compile error without leaving the function, which must still yield
      // a model, so a default one follows.
      ADD_FAILURE() << model.error().message();
      return tarvensim_core::model::Model::default_model();
    }
    return std::move(*model);
  }

  void step() {
    tarvensim_core::pipeline::step_world(model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph, model,
                                         state);
  }

  tarvensim_broadphase::impls::model::BroadPhaseModel& broad_phase() {
    return *model.store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>();
  }

  // Must stay declared before state: members initialise in declaration order, and make_data reads
  // the finished model.
  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState state;
};

}  // namespace raycast_world
