#pragma once

// The seven-joint arm of testdata/mjcf/arm7.xml, one world of it and the chain from
// its root to the hand, for the tests of the chain solvers, controllers and planners.

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_ik_testing {

/// A model of testdata/mjcf/`file`.
inline tarvensim_core::model::Model load_testdata_mjcf(const char* file) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path path = std::filesystem::path(root ? root : "testdata") / "mjcf" / file;
  auto model = tarvensim::loader::SceneLoaderFromFile{path}.try_load();
  if (!model) {
    ADD_FAILURE() << model.error().message();
    return tarvensim_core::model::Model::default_model();
  }
  return std::move(*model);
}

inline tarvensim_core::model::Model load_arm7() { return load_testdata_mjcf("arm7.xml"); }

struct Arm7World {
  /// `file` holds the arm, perhaps in a larger scene (arm7_scene.xml).
  explicit Arm7World(const char* file = "arm7.xml") : model(load_testdata_mjcf(file)), state(tarvensim_hl::model::make_data(model)), viewer(model) {
    auto built = tarvensim_hl::model::chain::LinkChainBuilder{"hand", std::nullopt, std::nullopt, viewer}.build();
    if (!built) {
      ADD_FAILURE() << built.error().message();
    } else {
      chain = std::move(*built);
    }
  }

  tarvensim_hl::model::chain::LinkChainRef ref() const { return {viewer, chain}; }

  /// Joint positions set, the world's kinematics recomputed.
  void pose(std::span<const float> q) {
    ASSERT_TRUE(state.set_dof_pos(model, q).has_value());
    tarvensim::simulator::forward_kinematic(model, state);
  }

  tarvensim_core::data::kinematics::DofKinematics& dofs() {
    return *state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  }

  tarvensim_core::model::Model model;
  tarvensim_core::data::InstanceState state;
  tarvensim_hl::model::SceneTreeViewer viewer;
  tarvensim_hl::model::chain::LinkChain chain;
};

}  // namespace tarvensim_ik_testing
