#pragma once

// A small scene lit by the toolkit's deferred lighting pass: the framework's PBR
// renderer without its own lighting pass, every opaque material deferred, the ambient
// light as given and no other light.

#include <array>
#include <vector>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/texture.hpp"

namespace render_toolkit_test {

/// Transform, PBR (no default deferred lighting), anti-aliasing and the deferred lighting
/// plug-ins, deferred opaque materials, a white ambient light of `ambient` brightness.
void add_deferred_plugins(app_framework::app::App& app, float ambient);

/// A 16×16 Rgba32Float camera at (0, 5, 0) looking straight down, orthographic over
/// x, z ∈ [−1, 1], with the depth, normal and deferred prepasses; tonemapping none, dither
/// off, exposure 1, cleared to black. Pixel (i, j) shows the point (−1 + (i + ½)/8, 0, ±(−1 + (j + ½)/8)).
app_framework::ecs::Entity spawn_top_camera(app_framework::app::App& app);

/// The camera's render-world view (after the first update).
app_framework::ecs::Entity render_view(app_framework::app::App& app, app_framework::ecs::Entity camera);

/// Updates until the view's lighting pipeline for its effects (`pipeline_id`) is ready
/// and a frame drew every queued mesh, then once more so that a frame was lit with it;
/// false when that took over a minute.
bool update_until_lit(app_framework::app::App& app, app_framework::ecs::Entity camera);

/// A 16×16 Rgba16Float texture to draw into, holding `value` until something does.
std::shared_ptr<app_framework::render::TextureView> half_float_target(app_framework::app::App& app,
                                                                      const Eigen::Vector4f& value);

/// The RGBA of every texel of a 16×16 Rgba32Float or Rgba16Float texture, row by row.
std::vector<Eigen::Vector4f> read_rgba(app_framework::app::App& app, const app_framework::render::TextureView& view);

}  // namespace render_toolkit_test
