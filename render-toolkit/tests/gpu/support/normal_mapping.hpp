#pragma once

// Helpers of the normal-mapped plane pictures: the world normal a tangent-space normal
// gives on a plane, and a camera's switch to deferred shading.

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/mesh/mesh.hpp"

namespace render_toolkit_test {

/// m in the plane's tangent frame (t, w · n × t, n) as the shaders build it, normalised.
Eigen::Vector3f tangent_space_normal(const app_framework::mesh::Mesh& plane, const Eigen::Vector3f& m);

/// Gives the camera the depth, normal and deferred prepasses.
void add_deferred_prepasses(app_framework::app::App& app, app_framework::ecs::Entity camera);

}  // namespace render_toolkit_test
