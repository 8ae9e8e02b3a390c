#pragma once

// How often the window loop runs a frame. Continuous runs frames back to back.
// Reactive sleeps until something it reacts to arrives or `wait` has passed since the
// last frame, whichever is first; a RequestRedraw message asks for one more frame at
// once. Separate modes apply while a window has the focus and while none has.

#include <chrono>

namespace app_framework::window {

struct UpdateMode {
  bool continuous = true;
  std::chrono::nanoseconds wait{0};
  /// Keys, buttons, the wheel, the cursor and typed text.
  bool react_to_user_events = true;
  /// Resizes, focus, close requests, the cursor entering or leaving, dropped files.
  bool react_to_window_events = true;
  /// Raw device events. GLFW reports none apart from the cursor and buttons, so on
  /// GLFW this wakes nothing that user events do not.
  bool react_to_device_events = false;

  static UpdateMode Continuous() { return {}; }
  static UpdateMode reactive(std::chrono::nanoseconds wait) { return {false, wait, true, true, false}; }
  /// Wakes only on window events (or the wait, or a redraw request).
  static UpdateMode reactive_low_power(std::chrono::nanoseconds wait) { return {false, wait, false, true, false}; }
};

struct WindowLoopSettings {
  UpdateMode focused_mode = UpdateMode::Continuous();
  // 1/60 s in nanoseconds: seconds(1) / 60 would truncate to zero, a busy loop.
  UpdateMode unfocused_mode = UpdateMode::reactive_low_power(std::chrono::nanoseconds(std::chrono::seconds(1)) / 60);

  static WindowLoopSettings game() { return {}; }
  static WindowLoopSettings desktop_app() {
    return {UpdateMode::reactive(std::chrono::seconds(5)), UpdateMode::reactive_low_power(std::chrono::seconds(60))};
  }
};

/// Asks the window loop for a frame now, whatever its mode.
struct RequestRedraw {};

}  // namespace app_framework::window

namespace app_framework::ecs {
class World;
}

namespace app_framework::window {

/// Writes a RequestRedraw, when the app has the message (a headless app may not).
void request_redraw(ecs::World& world);

}  // namespace app_framework::window
