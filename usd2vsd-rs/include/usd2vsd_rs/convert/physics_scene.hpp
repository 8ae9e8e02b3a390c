#pragma once

#include <optional>
#include <string_view>

#include "velkora_scene_descriptor/world.hpp"
#include "velkora_usd_scene/schemas/physics_scene.hpp"

namespace usd2vsd_rs {

/// Writes the stage's time step and gravity into the world's simulation options. Unusable
/// numbers leave the option as it was; gravity falls back to the stage's up axis when no
/// usable direction is authored. Never fails.
void collect_physics_scene(const std::optional<velkora_usd_scene::UsdPhysicsScene>& physics_scene,
                           std::string_view up_axis, velkora_scene_descriptor::World& world);

}  // namespace usd2vsd_rs
