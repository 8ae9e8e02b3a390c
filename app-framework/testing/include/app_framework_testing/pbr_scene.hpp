#pragma once

// Helpers for pictures drawn by the PBR renderer: an app with the transform, PBR and
// anti-aliasing plug-ins, a 3-D camera on a 128×128 image, frames until every queued
// item was drawn, and texel access.

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/standard_material.hpp"

namespace app_framework_testing {

/// Adds the plug-ins a PBR picture needs to an app from GpuTest::make_app; the ambient
/// light is off.
void add_pbr_plugins(app_framework::app::App& app);

struct PbrCamera {
  app_framework::ecs::Entity entity;
  app_framework::asset::Handle<app_framework::image::Image> target;
};
/// A 3-D camera at `eye` looking at `at` (vertical field 45°, near 0.1), drawing into a new
/// 128×128 RGBA8 image, cleared to black; tonemapping none, dither off, exposure 1.
PbrCamera spawn_camera_3d(app_framework::app::App& app, const Eigen::Vector3f& eye, const Eigen::Vector3f& at);

/// Spawns a mesh entity with a standard material at `translation`.
app_framework::ecs::Entity spawn_mesh(app_framework::app::App& app, app_framework::mesh::Mesh mesh,
                                      app_framework::pbr::StandardMaterial material,
                                      const Eigen::Vector3f& translation = Eigen::Vector3f::Zero());

/// Updates until a frame queued items and drew them all, then takes a screenshot of
/// `camera`'s target.
std::optional<app_framework::image::Image> render_scene(app_framework::app::App& app, const PbrCamera& camera);

/// The RGBA8 texel at (x, y).
std::array<int, 4> texel(const app_framework::image::Image& image, int x, int y);

/// The pixel (column, row) of a 128×128 camera's picture that shows world point `p`.
Eigen::Vector2i pixel_of(app_framework::app::App& app, const PbrCamera& camera, const Eigen::Vector3f& p);

/// Whether every channel of `actual` is within `tolerance` of `expected` × 255.
::testing::AssertionResult near_color(const std::array<int, 4>& actual, const Eigen::Vector3f& expected, int tolerance);

}  // namespace app_framework_testing
