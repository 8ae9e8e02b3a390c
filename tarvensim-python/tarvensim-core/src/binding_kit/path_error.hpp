#pragma once

// The path error of an assignment: TypeError "{path}: {cause}", the cause written as
// its exception type's qualified name, ": " and its str() (": <exception str() failed>"
// when str() raises; "<failed to extract type name>" when the name cannot be read).

#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "binding_kit/conversion_error.hpp"

namespace tarvensim_python::binding_kit {

/// "TypeName: message" of a caught Python error.
std::string exception_text(pybind11::error_already_set& error);

/// Raises the path error for `path` whose cause is `cause` (consumed).
[[noreturn]] void py_path_type_error(std::string_view path, pybind11::error_already_set& cause);

/// Raises TypeError "{path}: {cause}" with a cause that is plain text.
[[noreturn]] void py_path_type_error(std::string_view path, std::string_view cause);

/// Runs `convert`; a Python error it raises becomes the path error for `path`, except
/// those that pass through every conversion (binding_kit::passes_through). Other C++
/// exceptions (borrow conflicts among them) pass unchanged.
template <class Convert>
auto at_path(std::string_view path, Convert&& convert) {
  try {
    return std::forward<Convert>(convert)();
  } catch (pybind11::error_already_set& error) {
    if (passes_through(error)) throw;
    py_path_type_error(path, error);
  } catch (pybind11::cast_error& error) {
    pybind11::error_already_set cause = [&] {
      PyErr_SetString(PyExc_TypeError, error.what());
      return pybind11::error_already_set();
    }();
    py_path_type_error(path, cause);
  }
}

}  // namespace tarvensim_python::binding_kit
