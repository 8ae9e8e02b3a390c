#pragma once

// Helpers for tests that draw through cameras: a full-screen pass recorded into the
// current view's main texture, an image target, and a screenshot taken once the
// picture is drawn.

#include <functional>
#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/shader_registry.hpp"
#include "app_framework/transform/transform.hpp"

namespace app_framework_testing {

/// Adds to the render schedule `schedule` a pass that draws the full-screen triangle
/// with `fragment` over the current view's main texture. `drawn` counts the frames in
/// which it drew (its pipeline is ready from some frame on).
void add_fullscreen_pass(app_framework::app::App& app, const std::string& schedule,
                         app_framework::render::ShaderSource fragment, int& drawn);

/// Adds to `schedule` a post-process pass: the view target's source through `fragment`
/// (bindings: texture 0, sampler 1) into its destination.
void add_post_process_pass(app_framework::app::App& app, const std::string& schedule,
                           app_framework::render::ShaderSource fragment, int& drawn);

app_framework::asset::Handle<app_framework::image::Image> add_target_image(app_framework::app::App& app,
                                                                           std::uint32_t width, std::uint32_t height);

/// A transform at `eye` whose −Z axis points at `target`, +Y as close to world up as it can.
app_framework::transform::Transform looking_at(const Eigen::Vector3f& eye, const Eigen::Vector3f& target);

/// Updates until `ready()` holds; false if it did not within a minute (pipelines compile
/// on a worker, which a loaded machine may slow down a lot).
bool update_until(app_framework::app::App& app, const std::function<bool()>& ready);

/// Takes a screenshot of the image target, updating until it is captured.
std::optional<app_framework::image::Image> screenshot(app_framework::app::App& app,
                                                      const app_framework::asset::Handle<app_framework::image::Image>& target);

}  // namespace app_framework_testing
