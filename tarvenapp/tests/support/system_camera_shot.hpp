#pragma once

// The end of a headless picture run: a screenshot of the system camera's image, and the
// run ended with the device's validation messages taken.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/app_exit.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/screenshot.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"

namespace tarvenapp_test {

/// What a picture run saw: the system camera's picture, that camera, and the validation
/// messages at the end.
struct SystemCameraShot {
  std::optional<app_framework::image::Image> picture;
  app_framework::ecs::Entity camera;
  std::vector<std::string> validation_errors;
};

/// The scene's system camera, when there is exactly one.
inline std::optional<app_framework::ecs::Entity> the_system_camera(app_framework::ecs::World& world) {
  namespace af = app_framework;
  const auto cameras =
      af::ecs::query<af::ecs::Entity, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world).entities();
  if (cameras.size() != 1) return std::nullopt;
  return cameras.front();
}

/// Asks for a screenshot of the system camera's image; it arrives in `shot->picture` a few
/// frames later. Gives the failure when there is no single system camera drawing into an image.
inline std::optional<std::string> request_system_camera_shot(app_framework::ecs::World& world,
                                                             std::shared_ptr<SystemCameraShot> shot) {
  namespace af = app_framework;
  const std::optional<af::ecs::Entity> camera = the_system_camera(world);
  if (!camera) return "not one system camera";
  shot->camera = *camera;
  const auto* target = std::get_if<af::render::ImageTarget>(&world.get<af::render::Camera>(*camera)->target);
  if (!target) return "the system camera draws into no image";
  const af::ecs::Entity screenshot = world.spawn(af::render::Screenshot{*target});
  af::ecs::observe<af::render::ScreenshotCaptured>(
      world, screenshot,
      [shot](const af::ecs::Trigger<af::render::ScreenshotCaptured>& t, af::ecs::Commands&) { shot->picture = t.event.image; });
  return std::nullopt;
}

/// Ends the run once: a failure (if any) fails the test, the device's validation messages
/// go into `shot`, and the app is asked to exit.
inline void end_picture_run(app_framework::app::App& app, app_framework::ecs::World& world, SystemCameraShot& shot,
                            bool& ended, const std::optional<std::string>& failure) {
  namespace af = app_framework;
  if (ended) return;
  ended = true;
  if (failure) ADD_FAILURE() << *failure;
  if (auto* device = af::render::find_render_device(af::render::render_app(app).world()))
    shot.validation_errors = device->take_validation_errors();
  world.resource<af::ecs::Messages<af::app::AppExit>>().write(af::app::AppExit::success());
}

}  // namespace tarvenapp_test
