#pragma once

// The GLFW side of the window shell: one system window per Window entity, the
// callbacks that turn GLFW events into messages, and the last state applied to each
// window so that only changes reach GLFW.

#include <chrono>
#include <map>
#include <memory>

#include "app_framework/ecs/world.hpp"
#include "app_framework/window/window.hpp"

struct GLFWwindow;
struct GLFWcursor;

namespace app_framework::window::glfw {

/// What arrived since the loop last asked, for the reactive update modes.
struct EventsSeen {
  bool user = false;
  bool window = false;
};

struct ShellWindow {
  ecs::Entity entity;
  ecs::World* world = nullptr;
  EventsSeen* seen = nullptr;
  GLFWwindow* handle = nullptr;
  /// The Window as last applied to or reported by GLFW.
  Window applied;
  GLFWcursor* cursor = nullptr;
  std::optional<CursorPosition> last_cursor;
};

/// The shell's state, a resource of the main world.
class GlfwShell {
public:
  GlfwShell() = default;
  GlfwShell(GlfwShell&&) = default;
  GlfwShell& operator=(GlfwShell&&) = default;
  /// Closes the shell's windows and, when no shell has one left and this is GLFW's
  /// thread, terminates GLFW so that the next window may open on any thread.
  ~GlfwShell();

  /// Makes system windows for new Window entities and applies changed ones; destroys
  /// those whose entity is gone.
  void sync(ecs::World& world);
  /// Destroys only the system windows whose entity is gone.
  void sync_removed(ecs::World& world);
  void destroy_all();
  GLFWwindow* handle(ecs::Entity entity) const;
  bool any_focused() const;

  /// Shared with the callbacks, so it stays put when the shell moves.
  std::shared_ptr<EventsSeen> seen = std::make_shared<EventsSeen>();
  /// When the last frame started, for the reactive modes' wait.
  std::chrono::steady_clock::time_point last_frame = std::chrono::steady_clock::now();
  /// The RequestRedraw reader's cursor.
  std::size_t redraw_cursor = 0;
  /// Whether GLFW may be initialised on a thread other than the process's main one.
  bool any_thread = false;

private:
  void create(ecs::World& world, ecs::Entity entity, const Window& window);
  void destroy(ShellWindow& w);
  std::map<ecs::Entity, std::unique_ptr<ShellWindow>> windows_;
};

/// Initialises GLFW once, on the calling thread, which must be the main one unless
/// `any_thread`; faults with the reason when it cannot.
void ensure_glfw(bool any_thread);

/// Terminates GLFW when it is initialised on the calling thread and no system window
/// is open.
void release_glfw_if_unused();

/// Faults unless GLFW is unused or was initialised on the calling thread: GLFW's calls
/// all belong to one thread.
void check_glfw_thread();

/// Xlib's own error handler ends the process on any X error, and a window destroyed from
/// outside makes the next request about it (a property read, its destruction) fail: the
/// shell's handler logs such errors about windows and passes over them (the window's
/// surface then reports it lost and the window closes), leaving every other error to
/// Xlib's handler. GLFW puts Xlib's handler back after the calls it guards itself (window
/// creation among them), so this sets the shell's again before each frame and after
/// each window is made.
void guard_x_errors();

}  // namespace app_framework::window::glfw
