#pragma once

#include "velkora_scene_descriptor/world.hpp"
#include "velkora_usd_scene/scene_data.hpp"

namespace usd2vsd_rs {

/// Writes the stage's time step and gravity into the world's simulation options. Unusable
/// numbers leave the option as it was; gravity falls back to the stage's up axis when no
/// usable direction is authored. Never fails.
void collect_physics_scene(const velkora_usd_scene::UsdSceneData& scene_data, velkora_scene_descriptor::World& world);

}  // namespace usd2vsd_rs
