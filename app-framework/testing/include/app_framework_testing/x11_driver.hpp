#pragma once

// Drives the test's X display: xdotool runs as a child process (posix_spawn, never
// fork, as the task pools may already run), and a window manager's close is sent as a
// WM_DELETE_WINDOW client message. A test that needs a window manager starts openbox,
// and reads what it did from the windows' properties.

#include <string>
#include <vector>

namespace app_framework_testing {

/// Runs `xdotool args...` and waits for it; its exit status.
int xdotool(const std::vector<std::string>& args);

/// Runs `xdotool args...` and returns what it printed.
std::string xdotool_output(const std::vector<std::string>& args);

/// Starts `sh -c command` without waiting (for input that must arrive while the loop
/// sleeps); `wait_for` its id afterwards.
int start_shell(const std::string& command);
int wait_for(int process);

/// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to `window`, as a window manager does on close.
void send_delete_window(unsigned long window);

/// Starts openbox on the display (its settings from testing/openbox/rc.xml, which binds no
/// press in a window: that grab loses clicks of a fast series; its cache under
/// XDG_RUNTIME_DIR) and waits until it manages the screen; its process id, or -1 when it
/// did not come up within ten seconds. `stop_process` ends it.
int start_window_manager();
void stop_process(int process);

/// The names of the atoms in `window`'s _NET_WM_STATE.
std::vector<std::string> net_wm_state(unsigned long window);
/// The keycode the display's keyboard map gives `keysym` ("Control_R"), 0 without one:
/// xdotool given a keycode presses that key alone, where given some keysyms (Control_R)
/// it presses another modifier with it.
unsigned keycode(const std::string& keysym);
/// The state in `window`'s WM_STATE (1 normal, 3 iconic), 0 without one.
long wm_state(unsigned long window);

/// `window`'s place on the root and size, in pixels.
struct ScreenBox {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
};
ScreenBox screen_box(unsigned long window);

}  // namespace app_framework_testing
