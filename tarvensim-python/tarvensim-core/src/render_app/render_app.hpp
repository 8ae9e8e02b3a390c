#pragma once

// The record behind the Python class `RenderApp`: the render client of one window (or
// headless renderer), the model of its last launch and its one `Input` object. The
// client is present from construction until the app is closed; its absence is what
// "closed" means to every member of the render classes.

#include <cstddef>
#include <memory>
#include <optional>

#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "dlpack_ext/py_cuda_context.hpp"
#include "render_app/ui_callbacks.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/platform/desktop/desktop_runner.hpp"
#include "tarven_render/service/start_inner.hpp"

namespace tarvensim_python::render_app {

struct PyRenderAppReady {
  std::unique_ptr<tarven_render::client::RenderApp> app;
  /// The callables of the user controls.
  UiCallbacks callbacks;
  /// The `SceneModel` of the last launch; None before the first.
  pybind11::object model = pybind11::none();
  /// How many instances of it the last launch shows.
  std::size_t batch = 0;
};

struct PyRenderApp {
  PyRenderApp();
  PyRenderApp(PyRenderApp&& other) noexcept;
  PyRenderApp& operator=(PyRenderApp&&) = default;
  /// A drop closes the app as `close` does, except that it cannot raise: a signal
  /// handler's exception that gives the wait up is reported as unraisable, as Python
  /// reports one raised while an object is destroyed.
  ~PyRenderApp();

  std::optional<PyRenderAppReady> ready;
  /// The app's one `Input` object.
  pybind11::object input;
  /// Taken shared by readers and exclusively by members that change the app, so that a
  /// member reached again while another runs fails with RuntimeError.
  binding_kit::BorrowFlag borrow;
  /// The CUDA context of the tensor export: only a batch-render app has one. It stays
  /// until the object goes, releasing the imports of its buffers then.
  std::optional<dlpack_ext::PyCudaContext> cuda;

  /// The client, or RenderClosedError "Render app is closed".
  tarven_render::client::RenderApp& client();
  /// The client, or null once closed.
  tarven_render::client::RenderApp* client_if_open() { return ready ? ready->app.get() : nullptr; }
  const tarven_render::client::RenderApp* client_if_open() const { return ready ? ready->app.get() : nullptr; }

  /// Releases the control callables and the recorded model, then asks the client to
  /// close and drops it; nothing when closed. The wait for the service runs without the
  /// interpreter lock; a signal handler that raises gives it up and its exception is
  /// thrown. The app is closed either way: a service that did not end (the wait given
  /// up, or the stop's fault) is left running, never joined.
  void close();

  template <class F>
  void for_each_object(F&& f) {
    f(input);
    if (ready) {
      f(ready->model);
      ready->callbacks.for_each_object(f);
    }
  }
};

/// In the child of a fork, run by `os.fork` on its only thread: every app the parent
/// had open is closed at once, its client (whose service thread is the parent's) left
/// as it is, never touched again; and when the parent had started a render client, the
/// child's exit skips the exit handlers registered before the fork (the Vulkan
/// driver's join the parent's threads): the streams are flushed and the process ends.
void close_apps_inherited_by_fork();

/// The options a Python app starts its client with (log level parsed, no layout, the
/// panels and lidar points off, interactive, no batch export).
tarven_render::options::AppOptions interactive_options(std::uint64_t log_level, std::optional<std::uint32_t> fps,
                                                       bool headless, bool render_diagnostics);

/// The `fps` argument: None or a frame rate that fits 32 bits (else OverflowError).
std::optional<std::uint32_t> fps_of(pybind11::handle value);

/// Starts the client with `options` running `entry` (the render service unless a test
/// scripts one), with a new empty `Input`; its waits, which run without the
/// interpreter lock, end when a signal handler raised (Ctrl-C).
PyRenderApp start_render_app(const tarven_render::options::AppOptions& options,
                             tarven_render::platform::desktop::ServiceEntry entry = tarven_render::service::start_inner);

/// Adds `RenderApp`.
void add_render_app(pybind11::module_& module);

/// Adds `render_app_with_batch_render` to `_exper`.
void add_batch_render_app(pybind11::module_& exper);

}  // namespace tarvensim_python::render_app
