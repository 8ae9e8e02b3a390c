#pragma once

// A compiled world and one instance of it, for tests that step a scene and read poses.

#include <array>
#include <expected>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"

namespace tarvensim_hl_testing {

struct CompiledWorld {
  /// A failed compile is reported as a test failure and leaves an empty model to step.
  explicit CompiledWorld(std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compiled)
      : model(take(std::move(compiled))), state(tarvensim_hl::model::make_data(model)) {}

  void step(int count = 1) {
    const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
    for (int i = 0; i < count; ++i) tarvensim_core::pipeline::step_world(graph, model, state);
  }

  tarvensim_hl::model::Pose pose(const std::string& link) const {
    return tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(link).get_pose(state);
  }
  /// Angular velocity, then the velocity of the link origin (world).
  std::array<float, 6> velocity(const std::string& link) const {
    return tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(link).get_vel(state);
  }

  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState state;

 private:
  static tarvensim_core::model::Model take(
      std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compiled) {
    if (!compiled) {
      ADD_FAILURE() << compiled.error().message();
      return tarvensim_core::model::Model::default_model();
    }
    return std::move(*compiled);
  }
};

}  // namespace tarvensim_hl_testing
