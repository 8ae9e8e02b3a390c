#pragma once

// The window shell on GLFW (X11). It makes a system window for every Window entity,
// turns GLFW's events into the input and window messages (and keeps each Window's size,
// focus and cursor position in step), applies changes made to a Window, and destroys
// the system window when the entity goes. Its runner is the window loop: events, one
// update, then the changes, until AppExit; the pace follows WindowLoopSettings.
//
// GLFW is initialised when the first window is made, so an app without windows never
// calls glfwInit and runs without a display. GLFW's calls belong to the thread that
// initialised it: by default the main thread; with `run_on_any_thread`, any one thread
// (X11 allows it), which then runs the loop and drops the app. An app dropped on that
// thread while no shell has a window open releases GLFW, so that the next window may
// open on another thread.

#include <optional>

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::window::glfw {

class WindowShellPlugin final : public app::Plugin {
public:
  /// Lets the first window open on a thread other than the main one; off, that faults.
  bool run_on_any_thread = false;

  void build(app::App& app) override;
};

/// One pass of the window loop (what the runner repeats): waits for events as the
/// update mode says, runs an update and applies the windows' changes. Returns the exit
/// once a system asked for one (the windows are then closed).
std::optional<app::AppExit> run_window_frame(app::App& app);

/// The X11 window id of `window`'s system window, while it has one.
std::optional<unsigned long> x11_window(const ecs::World& world, ecs::Entity window);

/// Whether `window`'s system window is maximised, while it has one.
std::optional<bool> is_maximized(const ecs::World& world, ecs::Entity window);

/// Whether GLFW has been initialised in this process.
bool glfw_initialised();

}  // namespace app_framework::window::glfw

TARVEN_TYPE_NAME(app_framework::window::glfw::WindowShellPlugin, "app_framework::window::glfw::WindowShellPlugin");
