#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds the element classes `Body`, `Mocap`, `Keyframe`, `Joint` and `FloatingBase`
/// and the SceneModel members that hand them out. Called after `SceneModel` and
/// `Link` are registered.
void register_elements(pybind11::module_& module);

}  // namespace tarvensim_python::elements
