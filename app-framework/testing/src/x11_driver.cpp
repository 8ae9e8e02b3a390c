/*
 * Drives and inspects windows on a live X display from a test: it runs xdotool and shell commands
 * as child processes and asks the X server about window state over its own connection. Child
 * processes start through spawn and are reaped through wait_for, so whoever receives a process id
 * from here must later pass it to wait_for or stop_process. The property readers each open a
 * short-lived connection, so no display state is shared between calls. A missing display is
 * reported as an exception.
 */
#include "app_framework_testing/x11_driver.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <X11/Xlib.h>

#include "app_framework_testing/hang_limit.hpp"

extern char** environ;

namespace app_framework_testing {

namespace {

// The argument pointers borrow from `argv`, which must hold at least the program name and only has
// to outlive this call. The default environment is read from `environ` at each call, so variables
// set earlier in the test reach the child.
pid_t spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions = nullptr,
            char* const* environment = environ) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environment) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

/// The test's own connection to the display, for reading properties.
struct Connection {
  Display* display = XOpenDisplay(nullptr);
  Connection() {
    if (!display) throw std::runtime_error("no X display");
  }
  ~Connection() { XCloseDisplay(display); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

/// The 32-bit items of `window`'s property `name`.
std::vector<unsigned long> property(Display* display, unsigned long window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  // Reads at most 1024 items from the start of the property. An absent property or one of another
  // format leaves the result empty, so callers can't tell absent from empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &left, &data) == Success &&
      data && format == 32) {
    // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, so the
    // items must be read as unsigned long and not as a 32-bit type.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

}  // namespace

int xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return wait_for(spawn(argv));
}

std::string xdotool_output(const std::vector<std::string>& args) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output goes into the pipe's write end; the read end is of no use to it and is
  // closed there.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end before reading: while it stays open, read never reports
  // the end of the output and the loop below would hang.
  close(pipe_ends[1]);
  std::string out;
  char buffer[256];
  // Drains the pipe before waiting for the child, since a child with more output than the pipe
  // holds would block on writing and never exit. The exit code is not passed on.
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  wait_for(pid);
  return out;
}

int start_shell(const std::string& command) { return spawn({"sh", "-c", command}); }

// Blocks until the process ends. A process ended by a signal has no exit code and gives -1, as
// stop_process usually sees.
int wait_for(int process) {
  int status = 0;
  waitpid(process, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void send_delete_window(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("no X display");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is how a window manager asks a window to close.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

int start_window_manager() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path home = std::filesystem::path(runtime ? runtime : "/tmp") / "openbox";
  std::filesystem::create_directories(home);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  variables.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  // The pointers are taken only after the last push_back, because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  std::vector<char*> environment;
  for (std::string& v : variables) environment.push_back(v.data());
  environment.push_back(nullptr);
  const pid_t pid = spawn({"openbox", "--sm-disable", "--config-file", APP_FRAMEWORK_TESTING_OPENBOX_CONFIG}, nullptr,
                          environment.data());
  // The manager announces itself on the root window before it manages windows, and a
  // window mapped while it starts up may stay unmanaged: it is ready once it frames
  // (reparents) a probe window, mapped again until one is framed.
  Connection x;
  const ::Window root = DefaultRootWindow(x.display);
  const auto give_up = std::chrono::steady_clock::now() + kHangLimit;
  auto framed = [&](::Window window) {
    ::Window parent = 0, unused_root = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(x.display, window, &unused_root, &parent, &children, &count);
    if (children) XFree(children);
    return parent != root;
  };
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < give_up) {
    if (property(x.display, root, "_NET_SUPPORTING_WM_CHECK").empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const ::Window probe = XCreateSimpleWindow(x.display, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(x.display, probe);
    XSync(x.display, False);
    // Gives one probe up to 25 x 20 ms, half a second, to be framed. The deadline is checked only
    // between probes, so the wait can run past it by about that much.
    for (int i = 0; i < 25 && !ready; ++i) {
      ready = framed(probe);
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(x.display, probe);
    XSync(x.display, False);
  }
  // On a timeout the manager is stopped and reaped here, so a caller that gets -1 has nothing left
  // to stop.
  if (!ready) {
    stop_process(pid);
    return -1;
  }
  return pid;
}

void stop_process(int process) {
  kill(process, SIGTERM);
  wait_for(process);
}

std::vector<std::string> net_wm_state(unsigned long window) {
  Connection x;
  std::vector<std::string> names;
  for (unsigned long atom : property(x.display, window, "_NET_WM_STATE")) {
    char* name = XGetAtomName(x.display, atom);
    names.emplace_back(name ? name : "");
    if (name) XFree(name);
  }
  return names;
}

// A name that Xlib doesn't know, or a key absent from the current keyboard map, gives 0, which is
// no valid keycode.
unsigned keycode(const std::string& keysym) {
  Connection x;
  return XKeysymToKeycode(x.display, XStringToKeysym(keysym.c_str()));
}

long wm_state(unsigned long window) {
  Connection x;
  const std::vector<unsigned long> state = property(x.display, window, "WM_STATE");
  // A window without the property reads as 0, the same value as the withdrawn state.
  return state.empty() ? 0 : static_cast<long>(state[0]);
}

ScreenBox screen_box(unsigned long window) {
  Connection x;
  XWindowAttributes attributes{};
  XGetWindowAttributes(x.display, window, &attributes);
  int root_x = 0, root_y = 0;
  ::Window child = 0;
  // The window's own x and y are relative to its parent, which is the manager's frame once it is
  // reparented, so its origin (0, 0) is translated to the root to get screen coordinates.
  XTranslateCoordinates(x.display, window, DefaultRootWindow(x.display), 0, 0, &root_x, &root_y, &child);
  return {root_x, root_y, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height)};
}

}  // namespace app_framework_testing
