#pragma once

// Drives the test's X display: xdotool runs as a child process (posix_spawn, never
// fork, as the task pools may already run), and a window manager's close is sent as a
// WM_DELETE_WINDOW client message.

#include <string>
#include <vector>

namespace window_testing {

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

}  // namespace window_testing
