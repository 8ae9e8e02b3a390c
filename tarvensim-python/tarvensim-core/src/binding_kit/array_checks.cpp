#include "binding_kit/array_checks.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/numpy_conversion.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

[[noreturn]] void throw_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void throw_not_floats(py::handle value, std::string_view name) {
  throw_expected(value, "a numpy.ndarray of float32", name);
}

bool same_dims(std::span<const std::size_t> a, std::span<const std::size_t> b) {
  return std::ranges::equal(a, b);
}

}  // namespace

std::string shape_text(std::span<const std::size_t> shape) { return fmt::format("[{}]", fmt::join(shape, ", ")); }

std::vector<std::size_t> shape_of(const py::array& array) {
  std::vector<std::size_t> shape(static_cast<std::size_t>(array.ndim()));
  for (std::size_t d = 0; d < shape.size(); ++d) shape[d] = static_cast<std::size_t>(array.shape(static_cast<py::ssize_t>(d)));
  return shape;
}

bool check_array_shape(std::span<const std::size_t> shape, bool batch_allowed, std::span<const std::size_t> item,
                       std::optional<std::size_t> expected_rows) {
  const std::string given = shape_text(shape);
  const std::string wanted = shape_text(item);
  if (!batch_allowed || shape.size() == item.size()) {
    if (!same_dims(shape, item)) {
      throw_value_error(fmt::format("Invalid array shape: {}. Expected shape: {}.", given, wanted));
    }
    return false;
  }
  if (shape.size() < item.size()) {
    throw_value_error(fmt::format("Invalid array shape: {}. Expected shape: [N, {}] or {}.", given, wanted, wanted));
  }
  if (shape.size() != item.size() + 1 || !same_dims(shape.subspan(1), item)) {
    throw_value_error(fmt::format("Invalid array shape: {}. Expected shape: [N, {}].", given, wanted));
  }
  if (expected_rows && shape[0] != *expected_rows) {
    throw_value_error(
        fmt::format("Invalid array shape: {}. Expected shape: [{}, {}] or {}.", given, *expected_rows, wanted, wanted));
  }
  return true;
}

void require_c_contiguous(const py::array& array) {
  if (!(array.flags() & py::array::c_style)) throw_type_error("The given array is not contiguous");
}

py::array_t<float> float32_input(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value)) {
    auto array = py::reinterpret_borrow<py::array>(value);
    const py::dtype dtype = array.dtype();
    const bool convertible = dtype.is(py::dtype::of<float>()) || dtype.is(py::dtype::of<double>()) ||
                             dtype.is(py::dtype::of<std::int32_t>()) || dtype.is(py::dtype::of<std::int64_t>());
    if (!convertible) throw_not_floats(value, name);
    require_c_contiguous(array);
    return py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(array);
  }
  const bool array_like = PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
                          PyLong_Check(value.ptr());
  if (!array_like) throw_not_floats(value, name);
  return converted_float32(value, name);
}

py::array_t<float> checked_out_array(py::handle out, std::span<const std::size_t> expected, std::string_view name) {
  if (!py::isinstance<py::array_t<float>>(out) ||
      !py::reinterpret_borrow<py::array>(out).dtype().is(py::dtype::of<float>())) {
    throw_expected(out, "a numpy.ndarray of float32", name);
  }
  auto array = py::reinterpret_borrow<py::array_t<float>>(out);
  const std::vector<std::size_t> shape = shape_of(array);
  if (!same_dims(shape, expected)) {
    throw_value_error(fmt::format("output array shape {} does not match expected shape {}", shape_text(shape),
                                  shape_text(expected)));
  }
  require_c_contiguous(array);
  if (!array.writeable()) throw_value_error("output array is not writeable");
  return array;
}

}  // namespace tarvensim_python::binding_kit
