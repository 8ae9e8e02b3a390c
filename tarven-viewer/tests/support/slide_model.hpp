#pragma once

// A cart on a slide joint along x, 1 m above the ground: its position is its one DOF.

#include <gtest/gtest.h>

#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace tarven_viewer_test {

inline constexpr const char* kSlideMjcf = R"(<mujoco>
  <worldbody>
    <body name="cart" pos="0 0 1">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
</mujoco>)";

inline tarvensim_core::model::Model slide_model() {
  auto loaded =
      tarvensim::loader::SceneLoaderFromBuf{std::nullopt, kSlideMjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load();
  if (!loaded) {
    ADD_FAILURE() << loaded.error().message();
    return tarvensim_core::model::Model::default_model();
  }
  return std::move(*loaded);
}

/// A simulator of the cart with `worlds` worlds, their kinematics computed.
inline tarvensim::TarvenSim slide_sim(std::size_t worlds) {
  tarvensim::TarvenSim sim;
  sim.set_model(slide_model());
  for (std::size_t i = 0; i < worlds; ++i) sim.alloc_instance();
  sim.forward_kinematics();
  return sim;
}

/// A copy of world 0's state with the cart moved to `x` (kinematics not recomputed).
inline tarvensim_core::data::InstanceState cart_at(const tarvensim::TarvenSim& sim, float x) {
  tarvensim_core::data::InstanceState state = sim.instances.instances.at(0).state;
  const float values[] = {x};
  EXPECT_TRUE(state.set_dof_pos(*sim.model, values).has_value());
  return state;
}

inline float cart_dof(const tarvensim::TarvenSim& sim, std::size_t world) {
  return sim.instances.instances.at(world).state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos.at(0);
}

/// The cart's origin in world coordinates (x) after the last forward kinematics; link 0
/// is the world. The cart stays 1 m up.
inline float cart_origin_x(const tarvensim::TarvenSim& sim, std::size_t world) {
  const auto& transforms =
      sim.instances.instances.at(world).state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
  EXPECT_EQ(transforms.at(1).translation.z(), 1.0F);
  return transforms.at(1).translation.x();
}

}  // namespace tarven_viewer_test
