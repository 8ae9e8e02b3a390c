#pragma once

// The Python class `CaptureTask`: the handle of one asynchronous capture of a render
// app's camera. Freeing it returns its request id to the client, which forgets the
// task at its next sync.

#include <optional>

#include <pybind11/pybind11.h>

#include "binding_kit/typed_argument.hpp"
#include "tarven_render/capture/capture_task.hpp"

namespace tarvensim_python::render_app {

struct PyCaptureTask {
  std::optional<tarven_render::capture::CaptureTask> task;
  pybind11::object app;
};

/// A new Python `CaptureTask` of `app`.
/// A `CaptureTask` object, as signatures show it.
using CaptureTaskObject = binding_kit::TypedArgument<"CaptureTask">;

CaptureTaskObject new_capture_task(tarven_render::capture::CaptureTask task, const pybind11::object& app);

/// Adds `CaptureTask`.
void add_capture_task(pybind11::module_& module);

}  // namespace tarvensim_python::render_app
