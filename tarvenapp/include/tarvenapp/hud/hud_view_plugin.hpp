#pragma once

// A block of text in the top-left corner of the GUI camera's part of the window, below the
// viewport toolbar: the frame rate and the step statistics of the first simulated world.

#include <cstdint>
#include <string>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace tarvenapp::hud {

/// Adds the HUD text, written each frame after the simulation's (in `PostMultibodyUpdate`
/// of `update::MultibodySimulatePlugin`); `fps` switches the frame-rate counter on.
struct HudViewPlugin final : app_framework::app::Plugin {
  bool fps = false;

  explicit HudViewPlugin(bool fps) : fps(fps) {}
  void build(app_framework::app::App& app) override;
};

/// Marks the HUD text entity.
struct Hud {};

/// Where the HUD text starts in its camera's target, in logical pixels: 20 from the left
/// and, from the top, where the viewport toolbar's strip ends.
inline constexpr float kHudLeft = 20.0F;
inline constexpr float kHudTop = velkora_editor::viewport::toolbar_strip_bottom;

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
