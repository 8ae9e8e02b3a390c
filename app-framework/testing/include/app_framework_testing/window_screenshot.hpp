#pragma once

#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework_testing/frames_until.hpp"

namespace app_framework_testing {

/// The next picture of `window`'s swapchain, running window frames until it arrives
/// (none when it does not within frames_until's time).
inline std::optional<app_framework::image::Image> window_screenshot(app_framework::app::App& app,
                                                                    app_framework::ecs::Entity window) {
  namespace ecs = app_framework::ecs;
  namespace render = app_framework::render;
  std::optional<app_framework::image::Image> shot;
  const ecs::Entity request = app.world().spawn(render::Screenshot{render::WindowTarget{window}});
  ecs::observe<render::ScreenshotCaptured>(
      app.world(), request,
      [&](const ecs::Trigger<render::ScreenshotCaptured>& t, ecs::Commands&) { shot = t.event.image; });
  frames_until(app, [&] { return shot.has_value(); });
  return shot;
}

}  // namespace app_framework_testing
