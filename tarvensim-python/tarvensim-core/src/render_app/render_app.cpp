#include "render_app/render_app.hpp"

#include "binding_kit/signal_check.hpp"
#include "render_app/errors.hpp"
#include "render_app/input.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

tarven_render::client::RenderApp& PyRenderApp::client() {
  if (!ready) raise_closed();
  return *ready->app;
}

void PyRenderApp::close() {
  if (!ready) return;
  PyRenderAppReady taken = std::move(*ready);
  ready.reset();
  taken.callbacks.clear();
  taken.model = py::none();
  taken.app->close();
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

PyRenderApp start_render_app(const tarven_render::options::AppOptions& options) {
  // Should making a Python object fail, dropping the client stops its service.
  std::unique_ptr<tarven_render::client::RenderApp> client = tarven_render::client::RenderApp::start(options);
  client->set_interrupt_check(binding_kit::signal_raised);
  PyRenderApp record;
  record.input = py::cast(PyInput{});
  record.ready = PyRenderAppReady{std::move(client), UiCallbacks{}};
  return record;
}

}  // namespace tarvensim_python::render_app
