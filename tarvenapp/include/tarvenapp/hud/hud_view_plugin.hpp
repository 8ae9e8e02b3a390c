#pragma once

// A block of text in the window's top-left corner: the frame rate and the step
// statistics of the first simulated world.

#include <cstdint>
#include <string>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::hud {

/// Adds the HUD text; `fps` switches the frame-rate counter on.
struct HudViewPlugin final : app_framework::app::Plugin {
  bool fps = false;

  explicit HudViewPlugin(bool fps) : fps(fps) {}
  void build(app_framework::app::App& app) override;
};

/// Marks the HUD text entity.
struct Hud {};

/// Frames and seconds of the current 60-frame window, and the last rate (resource).
struct FpsCounter {
  static constexpr std::uint64_t kWindow = 60;

  /// Counts a frame of `delta` seconds; the 60th frame of a window sets
  /// fps = floor(frames / elapsed) and starts the next window.
  void add_frame(float delta);

  std::uint64_t frames = 0;
  float elapsed = 0.0F;
  std::uint32_t fps = 0;
};

}  // namespace tarvenapp::hud

TARVEN_TYPE_NAME(tarvenapp::hud::HudViewPlugin, "tarvenapp::hud::HudViewPlugin");
TARVEN_TYPE_NAME(tarvenapp::hud::FpsCounter, "tarvenapp::hud::FpsCounter");
