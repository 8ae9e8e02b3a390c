#include "render_app/render_app.hpp"

#include <exception>
#include <expected>
#include <string_view>
#include <vector>

#include "binding_kit/signal_check.hpp"
#include "render_app/errors.hpp"
#include "render_app/input.hpp"
#include "tarven_log/log.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

tarven_render::client::RenderApp& PyRenderApp::client() {
  if (!ready) raise_closed();
  return *ready->app;
}

namespace {

using tarven_render::client::RenderError;

constexpr std::string_view kTarget = "tarvensim_py::render_app";

/// Keeps a client whose service did not end until the process ends: destroying it
/// would wait for the service's thread without bound.
void abandon(std::unique_ptr<tarven_render::client::RenderApp> app) {
  TARVEN_LOG_WARN(kTarget, "The render service did not end; it is left running");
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
    const py::gil_scoped_release released;
    closed = app->close();
  } catch (...) {
    if (!app->runner().is_finished()) abandon(std::move(app));
    throw;
  }
  if (closed) return true;
  abandon(std::move(app));
  return false;
}

/// The interrupt check of a drop: a handler's exception is reported, not raised.
bool signal_raised_in_drop() {
  if (!binding_kit::signal_raised()) return false;
  const py::gil_scoped_acquire locked;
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
  // A moved-from record holds an empty client.
  if (!ready || !ready->app) return;
  // The tensor imports go before the service that exported their buffers.
  cuda.reset();
  std::unique_ptr<tarven_render::client::RenderApp> app = take_client(ready);
  app->set_interrupt_check(signal_raised_in_drop);
  try {
    close_released(app);
  } catch (const std::exception& fault) {
    TARVEN_LOG_ERROR(kTarget, "Render service ended with a fault: {}", fault.what());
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
  PyRenderApp record;
  record.input = py::cast(PyInput{});
  record.ready = PyRenderAppReady{std::move(client), UiCallbacks{}};
  return record;
}

}  // namespace tarvensim_python::render_app
