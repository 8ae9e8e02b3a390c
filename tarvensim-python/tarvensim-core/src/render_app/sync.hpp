#pragma once

#include <pybind11/pybind11.h>

#include "binding_kit/typed_argument.hpp"
#include "render_app/render_app.hpp"

namespace tarvensim_python::render_app {

/// Sends one frame mirroring `data` (None, a SceneData of the launched SceneModel, or
/// a float32 array of link poses (instances, links, 7)), then refreshes the app's
/// `Input` from what the service reported and runs the callbacks of the controls the
/// user clicked or changed.
void sync(PyRenderApp& app, binding_kit::SceneDataArg data, pybind11::handle wait);

}  // namespace tarvensim_python::render_app
