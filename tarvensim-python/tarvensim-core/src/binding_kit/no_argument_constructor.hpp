#pragma once

// The check of a constructor that takes no arguments, with the interpreter's own
// texts: "Hierarchy.__new__() takes 0 positional arguments but 1 was given" and
// "Hierarchy.__new__() got an unexpected keyword argument 'x'".

#include <string_view>

#include <Python.h>

namespace tarvensim_python::binding_kit {

/// Raises TypeError (as a pybind11 error) unless `args` is empty and `kwargs` is null
/// or empty.
void check_no_arguments(std::string_view class_name, PyObject* args, PyObject* kwargs);

}  // namespace tarvensim_python::binding_kit
