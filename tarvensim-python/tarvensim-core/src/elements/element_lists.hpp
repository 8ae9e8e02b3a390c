#pragma once

// The element handles of one SceneModel by kind, held weakly by the model (see
// model/kind_handles.hpp): while a handle lives, every list and lookup hands out
// that same object.

#include <pybind11/pybind11.h>

#include "model/kind_handles.hpp"

namespace tarvensim_python::elements {

/// The handles of the `SceneModel` object `model`, entry i for element i of the kind.
model::KindHandles floating_base_handles(const pybind11::object& model);
model::KindHandles body_handles(const pybind11::object& model);
model::KindHandles joint_handles(const pybind11::object& model);
model::KindHandles keyframe_handles(const pybind11::object& model);

}  // namespace tarvensim_python::elements
