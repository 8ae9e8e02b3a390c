#pragma once

// The editor's window frame: how the primary window is decorated, its maximised state,
// the window requests of the title bar, and `show`, the root of the editor's GUI each
// frame (window edge, title bar, toolbar strip, workspace).
//
// On X11 through GLFW a transparent native title bar, a hidden native title and content
// under the native title bar do not exist: the flags are kept, and only `undecorated`
// reaches the window (as its decorations).

#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::editor {
struct EditorGui;
}

namespace velkora_editor::window_chrome {

struct WindowChrome {
  /// The native title bar stays, transparent and without title, over the content.
  bool transparent_titlebar = true;
  /// No native decorations: the editor draws its own window buttons.
  bool undecorated = false;
};

struct NativeWindowChromeState {
  /// As last read from the system window or last requested.
  bool maximized = false;
};

struct WindowChromeSnapshot {
  std::string title;
  bool maximized = false;
  bool focused = false;
  bool undecorated = false;
  /// Neither borderless nor exclusive full screen.
  bool windowed = true;
};

enum class WindowAction { Restore, Maximize, Close, Minimize, StartDrag };

class WindowChromePlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
  /// Applies WindowChrome to the primary window once.
  void finish(app_framework::app::App& app) override;
};

using PrimaryWindows =
    app_framework::ecs::Query<app_framework::ecs::Mut<app_framework::window::Window>,
                              app_framework::ecs::With<app_framework::window::PrimaryWindow>>;

/// Decorations follow `undecorated`; nothing without exactly one primary window.
void configure_primary_window(app_framework::app::Res<WindowChrome> chrome, PrimaryWindows windows);

/// Copies the system window's maximised state, once a frame on the main thread; warns
/// once per process while the primary window has no system window.
void sync_native_window_state(app_framework::ecs::World& world);

/// The request for the single primary window; ignored without exactly one.
void request_action(app_framework::ecs::World& world, WindowAction action);

/// None without WindowChrome, with both its flags off, or without exactly one primary window.
std::optional<WindowChromeSnapshot> snapshot(app_framework::ecs::World& world);

/// The editor's GUI for one frame into the current ImGui context. Faults naming
/// EditorStyle or Editor when the world lacks one.
void show(app_framework::ecs::World& world, editor::EditorGui& gui);

/// The single primary window, or none.
std::optional<app_framework::ecs::Entity> primary_window(app_framework::ecs::World& world);

}  // namespace velkora_editor::window_chrome

TARVEN_TYPE_NAME(velkora_editor::window_chrome::WindowChrome, "velkora_editor::window_chrome::WindowChrome");
TARVEN_TYPE_NAME(velkora_editor::window_chrome::NativeWindowChromeState,
                 "velkora_editor::window_chrome::NativeWindowChromeState");
TARVEN_TYPE_NAME(velkora_editor::window_chrome::WindowChromePlugin, "velkora_editor::window_chrome::WindowChromePlugin");
