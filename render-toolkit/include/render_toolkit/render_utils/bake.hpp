#pragma once

// Environment-light probes of a scene's visual settings.

#include <Eigen/Core>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/image/image.hpp"

namespace render_toolkit::render_utils {

/// Spawns a light probe lighting the views whose eye lies in the box of half sides
/// `scale` / 2 around `position`: an environment-map light of the two cube maps at
/// `intensity` (unrotated, lighting light-mapped meshes' diffuse too).
app_framework::ecs::Entity spawn_probe(app_framework::ecs::Commands& commands,
                                       app_framework::asset::Handle<app_framework::image::Image> diffuse_map,
                                       app_framework::asset::Handle<app_framework::image::Image> specular_map,
                                       const Eigen::Vector3f& position, const Eigen::Vector3f& scale, float intensity);

}  // namespace render_toolkit::render_utils
