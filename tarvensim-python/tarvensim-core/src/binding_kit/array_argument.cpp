#include "binding_kit/array_argument.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/numpy_conversion.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

bool convertible_dtype(const py::dtype& dtype) {
  return dtype.is(py::dtype::of<float>()) || dtype.is(py::dtype::of<double>()) ||
         dtype.is(py::dtype::of<std::int32_t>()) || dtype.is(py::dtype::of<std::int64_t>());
}

bool array_like(py::handle value) {
  return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
         PyLong_Check(value.ptr());
}

}  // namespace

std::string python_shape_text(std::span<const std::size_t> shape) {
  if (shape.size() == 1) return fmt::format("({},)", shape[0]);
  return fmt::format("({})", fmt::join(shape, ", "));
}

void throw_argument_value_error(std::string_view name, std::string_view reason) {
  const std::string message = fmt::format("{}: {}", name, reason);
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

py::array_t<float> float32_argument(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value)) {
    auto array = py::reinterpret_borrow<py::array>(value);
    if (!convertible_dtype(array.dtype())) {
      throw_type_error(fmt::format("{}: expected a float32 array, got {}", name,
                                   py::str(array.dtype()).cast<std::string>()));
    }
    require_c_contiguous(array);
    return py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(array);
  }
  if (!array_like(value)) throw_expected(value, "a numpy.ndarray of float32", name);
  return converted_float32(value, name);
}

bool check_shape(const py::array& array, std::string_view name, std::span<const std::size_t> batch,
                 std::span<const std::size_t> item, Broadcast broadcast) {
  const std::vector<std::size_t> given = shape_of(array);
  std::vector<std::size_t> per_world(batch.begin(), batch.end());
  per_world.insert(per_world.end(), item.begin(), item.end());
  if (std::ranges::equal(given, per_world)) return !batch.empty();
  const bool one_for_all = broadcast == Broadcast::OneForAll && !batch.empty();
  if (one_for_all && std::ranges::equal(given, item)) return false;
  const std::string expected = one_for_all ? fmt::format("{} or {}", python_shape_text(per_world), python_shape_text(item))
                                           : python_shape_text(per_world);
  throw_argument_value_error(name, fmt::format("expected shape {}, got {}", expected, python_shape_text(given)));
}

ArrayArgument array_argument(py::handle value, std::string_view name, std::span<const std::size_t> batch,
                             std::span<const std::size_t> item, Broadcast broadcast) {
  ArrayArgument argument{float32_argument(value, name)};
  argument.per_world = check_shape(argument.array, name, batch, item, broadcast);
  return argument;
}

py::array_t<float> float32_of_shape(py::handle value, std::string_view name, std::span<const std::size_t> shape) {
  py::array_t<float> array = float32_argument(value, name);
  check_shape(array, name, {}, shape, Broadcast::PerWorldOnly);
  return array;
}

}  // namespace tarvensim_python::binding_kit
