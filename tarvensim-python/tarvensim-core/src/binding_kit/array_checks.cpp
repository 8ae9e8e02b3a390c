/*
 * Turns NumPy dtypes and shapes into the checks and texts that error messages use, and vets a
 * caller's output array. Every refusal leaves as a C++ exception carrying a Python error.
 */
#include "binding_kit/array_checks.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

[[noreturn]] void throw_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  // error_already_set takes over the pending Python error, so the error must be set before this
  // throw.
  throw py::error_already_set();
}

bool same_dims(std::span<const std::size_t> a, std::span<const std::size_t> b) {
  return std::ranges::equal(a, b);
}

void require_c_contiguous(const py::array& array) {
  if (!(array.flags() & py::array::c_style)) throw_type_error("The given array is not contiguous");
}

}  // namespace

std::string shape_text(std::span<const std::size_t> shape) { return fmt::format("[{}]", fmt::join(shape, ", ")); }

bool numeric_kind(const py::dtype& dtype) {
  // The kind ignores item size and byte order; complex ('c'), object ('O') and text ('U') give
  // false.
  const char kind = dtype.kind();
  return kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f';
}

std::string dtype_text(const py::array& array) { return py::str(array.dtype()); }

std::vector<std::size_t> shape_of(const py::array& array) {
  // A zero-dimensional array gives an empty vector, which equals an empty expected shape.
  std::vector<std::size_t> shape(static_cast<std::size_t>(array.ndim()));
  for (std::size_t d = 0; d < shape.size(); ++d) shape[d] = static_cast<std::size_t>(array.shape(static_cast<py::ssize_t>(d)));
  return shape;
}

py::array_t<float> checked_out_array(py::handle out, std::span<const std::size_t> expected, std::string_view name) {
  // The first test short-circuits, so only arrays reach the cast; the second wants NumPy's own
  // float32 dtype object, not merely an equivalent one.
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
  // Shape alone is not enough: the transpose of a C-ordered (7, 2) array has shape (2, 7) but
  // column-ordered memory.
  require_c_contiguous(array);
  if (!array.writeable()) throw_value_error("output array is not writeable");
  return array;
}

}  // namespace tarvensim_python::binding_kit
