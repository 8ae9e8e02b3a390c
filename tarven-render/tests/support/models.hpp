#pragma once

// Compiled models for the tests, read from MJCF text, and simulators of a few worlds
// of them with forward kinematics done.

#include <gtest/gtest.h>

#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarven_render::test {

/// One hinged capsule and two scene cameras, "front" and "side".
constexpr const char* kTwoCameraArm = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <camera name="side" pos="3 0 1"/>
    <body name="upper" pos="0 0 1">
      <joint name="shoulder" type="hinge" axis="0 1 0"/>
      <geom type="capsule" fromto="0 0 0 0 0 -0.5" size="0.05"/>
    </body>
  </worldbody>
</mujoco>)";

inline tarvensim_core::model::Model model_from_mjcf(const char* mjcf) {
  auto loaded = tarvensim::loader::SceneLoaderFromBuf{std::nullopt, mjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load();
  if (!loaded) {
    ADD_FAILURE() << loaded.error().message();
    return tarvensim_core::model::Model::default_model();
  }
  return std::move(*loaded);
}

inline tarvensim::TarvenSim sim_of(tarvensim_core::model::Model model, std::size_t worlds) {
  tarvensim::TarvenSim sim;
  sim.set_model(std::move(model));
  for (std::size_t i = 0; i < worlds; ++i) sim.alloc_instance();
  sim.forward_kinematics();
  return sim;
}

/// The states of every world of `sim`, in world order.
inline std::vector<const tarvensim_core::data::InstanceState*> world_states(const tarvensim::TarvenSim& sim) {
  std::vector<const tarvensim_core::data::InstanceState*> states;
  for (const auto& instance : sim.instances.instances) states.push_back(&instance.state);
  return states;
}

}  // namespace tarven_render::test
