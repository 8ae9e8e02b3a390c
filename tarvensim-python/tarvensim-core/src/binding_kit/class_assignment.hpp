#pragma once

// An instance's class cannot be replaced by assigning `__class__`.
//
// Python lets `obj.__class__ = Other` through where both classes lay their instances out
// alike, as every class pybind11 makes does (pybind11's instance, whatever its C++ value):
// `link.__class__ = SceneModel` would make a SceneModel whose value is a link's, read as a
// model's by every conversion and destroyed as one. pybind11's common base answers
// `__class__` itself: reads give the instance's class, an assignment of another class is
// refused in Python's words for instances laid out otherwise.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Makes `__class__` of every instance under pybind11's common base below `module`'s
/// classes refuse a class other than its own: TypeError "__class__ assignment:
/// 'tarvensim.Link' object layout differs from 'tarvensim.SceneModel'".
void refuse_class_assignment(const pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit
