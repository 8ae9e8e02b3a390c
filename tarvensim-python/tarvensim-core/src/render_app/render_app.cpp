#include "render_app/render_app.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <expected>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/signal_check.hpp"
#include "render_app/errors.hpp"
#include "render_app/input.hpp"
#include "tarven_log/log.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

namespace {

/// The records alive, each at its address (the interpreter lock guards the set).
std::unordered_set<PyRenderApp*>& live_apps() {
  static auto* const apps = new std::unordered_set<PyRenderApp*>();
  return *apps;
}

/// Set once a render client starts; a child forked afterwards has it too.
bool client_started = false;

void end_without_exit_handlers(int status, void* /*unused*/) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

PyRenderApp::PyRenderApp() { live_apps().insert(this); }

PyRenderApp::PyRenderApp(PyRenderApp&& other) noexcept
    : ready(std::move(other.ready)),
      input(std::move(other.input)),
      borrow(other.borrow),
      cuda(std::move(other.cuda)) {
  other.ready.reset();
  live_apps().insert(this);
}

void close_apps_inherited_by_fork() {
  for (PyRenderApp* app : live_apps()) {
    if (!app->ready) continue;
    // Left behind on purpose: destroying it would wait for the parent's service thread.
    [[maybe_unused]] auto* left = app->ready->app.release();
    PyRenderAppReady taken = std::move(*app->ready);
    app->ready.reset();
  }
  if (client_started) on_exit(&end_without_exit_handlers, nullptr);
}

tarven_render::client::RenderApp& PyRenderApp::client() {
  if (!ready) raise_closed();
  return *ready->app;
}

namespace {

using tarven_render::client::RenderError;

constexpr std::string_view kAppTarget = "tarvensim_py::render_app";

/// Keeps a client whose service did not end until the process ends: destroying it
/// would wait for the service's thread without bound.
void abandon(std::unique_ptr<tarven_render::client::RenderApp> app) {
  TARVEN_LOG_WARN(kAppTarget, "The render service did not end; it is left running");
  // Never destroyed, on purpose (see above).
  static auto* const abandoned = new std::vector<std::unique_ptr<tarven_render::client::RenderApp>>();
  abandoned->push_back(std::move(app));
}

/// The client of `ready`, the Python objects it held released.
std::unique_ptr<tarven_render::client::RenderApp> take_client(std::optional<PyRenderAppReady>& ready) {
  PyRenderAppReady taken = std::move(*ready);
  ready.reset();
  taken.callbacks.clear();
  taken.model = py::none();
  return std::move(taken.app);
}

/// Closes `app` without the interpreter lock: whether its service has ended. A fault of
/// the stop is thrown once a service that did not end is abandoned.
bool close_released(std::unique_ptr<tarven_render::client::RenderApp>& app) {
  std::expected<void, RenderError> closed;
  try {
    const binding_kit::ReleasedLock released;
    closed = app->close();
  } catch (...) {
    if (!app->runner().is_finished()) abandon(std::move(app));
    throw;
  }
  if (closed) {
    // Dropped with the lock held (a scripted service holds Python objects). The
    // service's threads and the driver's leave what they freed in glibc's per-thread
    // heaps, which it keeps from the system: without the trim, every launch-and-close
    // cycle grew the resident size by 1.5-2 MB while the memory in use stayed flat.
    app.reset();
    malloc_trim(0);
    return true;
  }
  abandon(std::move(app));
  return false;
}

/// The interrupt check of a drop: a handler's exception is reported, not raised.
bool signal_raised_in_drop() {
  if (!binding_kit::signal_raised()) return false;
  const binding_kit::TakenLock locked;
  PyErr_WriteUnraisable(py::type::of<PyRenderApp>().ptr());
  return true;
}

}  // namespace

void PyRenderApp::close() {
  if (!ready) return;
  std::unique_ptr<tarven_render::client::RenderApp> app = take_client(ready);
  if (!close_released(app)) raise_client_error(RenderError{RenderError::Interrupted{}});
}

PyRenderApp::~PyRenderApp() {
  live_apps().erase(this);
  if (!ready || !ready->app) return;
  // The tensor imports go before the service that exported their buffers.
  cuda.reset();
  std::unique_ptr<tarven_render::client::RenderApp> app = take_client(ready);
  app->set_interrupt_check(signal_raised_in_drop);
  try {
    close_released(app);
  } catch (const std::exception& fault) {
    TARVEN_LOG_ERROR(kAppTarget, "Render service ended with a fault: {}", fault.what());
  }
}

tarven_render::options::AppOptions interactive_options(std::uint64_t log_level, std::optional<std::uint32_t> fps,
                                                       bool headless, bool render_diagnostics) {
  tarven_render::options::AppOptions options;
  options.log_level = log_level;
  options.fps = fps;
  options.layout.reset();
  options.headless = headless;
  options.left_panel_vis = false;
  options.shell_switch = false;
  options.render_diagnostics = render_diagnostics;
  options.lidar_point_vis = false;
  options.interactive = true;
  options.batch_export = false;
  options.batch_outputs = false;
  return options;
}

PyRenderApp start_render_app(const tarven_render::options::AppOptions& options,
                             tarven_render::platform::desktop::ServiceEntry entry) {
  // Should making a Python object fail, dropping the client stops its service.
  std::unique_ptr<tarven_render::client::RenderApp> client =
      tarven_render::client::RenderApp::start(options, std::move(entry));
  client->set_interrupt_check(binding_kit::signal_raised);
  client_started = true;
  PyRenderApp record;
  record.input = py::cast(PyInput{});
  record.ready = PyRenderAppReady{std::move(client), UiCallbacks{}};
  return record;
}

}  // namespace tarvensim_python::render_app
