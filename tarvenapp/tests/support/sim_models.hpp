#pragma once

// Compiled models for the simulation-frame tests: the example humanoid, and a small arm
// (a ball-jointed upper arm, a hinged forearm, a world camera) small enough to reason about.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp_test {

inline constexpr const char* kArmMjcf = R"(<mujoco>
  <option timestep="0.01"/>
  <worldbody>
    <camera name="overview" pos="0 -3 1"/>
    <body name="upper_arm" pos="0 0 1">
      <joint name="shoulder" type="ball"/>
      <geom name="upper" type="capsule" fromto="0 0 0 0 0 -0.5" size="0.05"/>
      <body name="forearm" pos="0 0 -0.5">
        <joint name="elbow" type="hinge" axis="0 1 0"/>
        <geom type="capsule" fromto="0 0 0 0 0 -0.5" size="0.04"/>
      </body>
    </body>
  </worldbody>
</mujoco>)";

inline tarvensim_core::model::Model take(std::expected<tarvensim_core::model::Model, tarvensim::loader::LoadError> loaded) {
  if (!loaded) {
    ADD_FAILURE() << loaded.error().message();
    return tarvensim_core::model::Model::default_model();
  }
  return std::move(*loaded);
}

inline tarvensim_core::model::Model arm_model() {
  return take(tarvensim::loader::SceneLoaderFromBuf{std::nullopt, kArmMjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load());
}

inline tarvensim_core::model::Model humanoid_model() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path examples = std::filesystem::path(root ? root : "testdata") / ".." / "examples";
  return take(tarvensim::loader::SceneLoaderFromFile{examples / "humanoid.xml"}.try_load());
}

/// A simulator holding `model` with `worlds` worlds whose frame budgets no loaded
/// machine overruns, so step counts follow from the clocks alone.
inline tarvensim::TarvenSim sim_of(tarvensim_core::model::Model model, std::size_t worlds = 1) {
  tarvensim::TarvenSim sim;
  sim.set_model(std::move(model));
  for (std::size_t i = 0; i < worlds; ++i) sim.alloc_instance();
  for (auto& instance : sim.instances.instances) instance.frame_budget = tarvensim::Duration{3600, 0};
  sim.forward_kinematics();
  return sim;
}

}  // namespace tarvenapp_test
