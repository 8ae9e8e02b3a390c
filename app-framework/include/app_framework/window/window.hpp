#pragma once

// A window is an entity with a Window component; the primary one also carries
// PrimaryWindow. The window shell creates the system window for each new Window, keeps
// the component in step with what the system reports, and applies changes made to it.
//
// Sizes: the physical size is in device pixels; the logical size divides it by the
// scale factor, which is the override when one is set, else the system's:
//   logical = physical / scale_factor.

#include <cstdint>
#include <optional>
#include <string>

namespace app_framework::window {

struct PrimaryWindow {};

/// The system window behind a Window, put there by the shell for the renderer's
/// surface: the X11 display and window.
struct RawWindowHandle {
  void* display = nullptr;
  unsigned long x11_window = 0;
};

/// How frames reach the screen. Vsync waits for the display (FIFO); no vsync does not
/// wait (immediate, else mailbox). The `Auto` modes pick the first the surface offers.
enum class PresentMode { AutoVsync, AutoNoVsync, Fifo, Immediate, Mailbox };

enum class WindowMode { Windowed, BorderlessFullscreen };

enum class CursorIcon { Default, Text, Crosshair, Pointer, EwResize, NsResize };

struct WindowResolution {
  std::uint32_t physical_width = 1280;
  std::uint32_t physical_height = 720;
  /// What the system reports for the monitor the window is on.
  float base_scale_factor = 1;
  std::optional<float> scale_factor_override;

  /// A resolution of the given logical size at scale 1 (the shell fixes the scale).
  static WindowResolution logical(float width, float height);
  float scale_factor() const { return scale_factor_override.value_or(base_scale_factor); }
  float width() const { return static_cast<float>(physical_width) / scale_factor(); }
  float height() const { return static_cast<float>(physical_height) / scale_factor(); }
  /// Sets the logical size, keeping the scale factor.
  void set(float width, float height);
};

struct CursorOptions {
  CursorIcon icon = CursorIcon::Default;
  bool visible = true;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct CursorPosition {
  float x = 0;
  float y = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

struct Window {
  std::string title = "App";
  WindowResolution resolution;
  /// Where the window's content's top-left corner sits on screen; none lets the system
  /// choose. The shell keeps it in step with where the system (or its manager) puts it.
  std::optional<Position> position;
  PresentMode present_mode = PresentMode::AutoVsync;
  WindowMode mode = WindowMode::Windowed;
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool focused = false;
  CursorOptions cursor;
  /// Where the cursor is, in logical pixels from the top-left corner, while it is inside.
  std::optional<CursorPosition> cursor_position;
  /// The icon as tightly packed RGBA8 rows; empty keeps the system's icon.
  std::uint32_t icon_width = 0;
  std::uint32_t icon_height = 0;
  std::string icon_rgba;

  /// Requests the shell carries out once, then clears.
  std::optional<bool> maximize_request;
  std::optional<bool> minimize_request;
  bool drag_move_request = false;

  void set_maximized(bool on) { maximize_request = on; }
  void set_minimized(bool on) { minimize_request = on; }
  /// Lets the window manager move the window with the pointer, as a title-bar drag does.
  void start_drag_move() { drag_move_request = true; }
  float width() const { return resolution.width(); }
  float height() const { return resolution.height(); }
};

}  // namespace app_framework::window
