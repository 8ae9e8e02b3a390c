#pragma once

#include <pybind11/pybind11.h>

#include "render_app/render_app.hpp"

namespace tarvensim_python::render_app {

/// Records `model` (a SceneModel), then shows a copy of its compiled model `batch`
/// times at `render_offset` (None or one [x, y, z] per instance) with `render_settings`
/// (Ellipsis: the launch default) and, with batch export, takes the service's buffers.
/// The model stays recorded when the load fails.
void launch(PyRenderApp& app, pybind11::handle model, pybind11::handle batch, pybind11::handle render_offset,
            pybind11::handle render_settings);

}  // namespace tarvensim_python::render_app
