#include "binding_kit/no_argument_constructor.hpp"

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

void check_no_arguments(std::string_view class_name, PyObject* args, PyObject* kwargs) {
  const Py_ssize_t given = args == nullptr ? 0 : PyTuple_GET_SIZE(args);
  if (given > 0) {
    throw_type_error(fmt::format("{}.__new__() takes 0 positional arguments but {} {} given", class_name, given,
                                 given == 1 ? "was" : "were"));
  }
  if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t position = 0;
    PyDict_Next(kwargs, &position, &key, &value);
    const std::string name = message_text(key);
    throw_type_error(fmt::format("{}.__new__() got an unexpected keyword argument '{}'", class_name, name));
  }
}

}  // namespace tarvensim_python::binding_kit
