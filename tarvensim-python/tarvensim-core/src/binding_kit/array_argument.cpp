#include "binding_kit/array_argument.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/nested_numbers.hpp"
#include "binding_kit/numpy_layout.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

[[noreturn]] void refuse(std::string_view name, const std::string& reason) {
  throw_type_error(name.empty() ? reason : fmt::format("argument '{}': {}", name, reason));
}

/// float32 and float64, int32 and int64, in either byte order.
bool common_dtype(const py::dtype& dtype) {
  const char kind = dtype.kind();
  return (kind == 'f' || kind == 'i') && (dtype.itemsize() == 4 || dtype.itemsize() == 8);
}

void require_dtype(const py::array& array, std::string_view name, Dtypes dtypes) {
  if (dtypes == Dtypes::Common && !common_dtype(array.dtype())) {
    throw_type_error(fmt::format("{}: expected a float32 array, got {}", name, dtype_text(array)));
  }
  if (dtypes == Dtypes::AnyReal && !numeric_kind(array.dtype())) {
    refuse(name, fmt::format("an array of dtype {} holds no numbers", dtype_text(array)));
  }
}

/// Whether NumPy would read `value` as numbers without our element checks.
bool plain_numbers(py::handle value) {
  return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
         PyLong_Check(value.ptr());
}

/// `value` as an array of numbers: of its own dtype, or of `target` when its numbers
/// are read here.
py::array numeric_array(py::handle value, std::string_view name, Dtypes dtypes, const py::dtype& target) {
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value);
  if (plain_numbers(value)) return nested_numbers(value, name, target);
  // A buffer, an object with __array__, a NumPy scalar or a sequence NumPy reads;
  // its own errors pass through.
  py::array given = py::module_::import("numpy").attr("asarray")(value);
  if (numeric_kind(given.dtype())) return given;
  // NumPy made no numbers of it (an object array around it, or text).
  if (dtypes == Dtypes::Common) throw_expected(value, "a numpy.ndarray of float32", name);
  return nested_numbers(value, name, target);
}

bool has_layout(const py::array& array, Layout layout) {
  if (!is_aligned(array)) return false;
  return layout == Layout::AnyStrides || (array.flags() & py::array::c_style) != 0;
}

/// A weak reference to the array that owns the memory of `array` (a view's base
/// chain ends at it), or nothing where another object owns it: an exporter of a
/// buffer keeps it in place itself while NumPy holds the export.
py::object weak_reference_to_owner(const py::array& array) {
  py::array owner = array;
  while (true) {
    const py::object base = owner.base();
    if (!base || !py::isinstance<py::array>(base)) break;
    owner = py::reinterpret_borrow<py::array>(base);
  }
  if (!owner.owndata()) return {};
  PyObject* reference = PyWeakref_NewRef(owner.ptr(), nullptr);
  if (reference == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(reference);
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

HeldArray::HeldArray(py::array_t<float> array, bool borrowed)
    : py::array_t<float>(std::move(array)), hold_(borrowed ? weak_reference_to_owner(*this) : py::object()) {}

HeldArray float32_array(py::handle value, std::string_view name, Layout layout, Dtypes dtypes) {
  const py::dtype float32 = py::dtype::of<float>();
  const py::array numbers = numeric_array(value, name, dtypes, float32);
  require_dtype(numbers, name, dtypes);
  if (numbers.dtype().equal(float32) && has_layout(numbers, layout)) {
    // Read in place: the caller's array, unless the numbers were read here.
    const bool borrowed = !plain_numbers(value);
    return {py::reinterpret_borrow<py::array_t<float>>(numbers), borrowed};
  }
  return {py::reinterpret_steal<py::array_t<float>>(c_order_array(numbers, float32).release()), false};
}

HeldArray float32_argument(py::handle value, std::string_view name) {
  return float32_array(value, name, Layout::CContiguous, Dtypes::Common);
}

py::array real_array(py::handle value, std::string_view name, const py::dtype& dtype) {
  const py::array numbers = numeric_array(value, name, Dtypes::AnyReal, dtype);
  require_dtype(numbers, name, Dtypes::AnyReal);
  if (numbers.dtype().equal(dtype) && has_layout(numbers, Layout::CContiguous)) return numbers;
  return c_order_array(numbers, dtype);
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

HeldArray float32_of_shape(py::handle value, std::string_view name, std::span<const std::size_t> shape) {
  HeldArray array = float32_argument(value, name);
  check_shape(array, name, {}, shape, Broadcast::PerWorldOnly);
  return array;
}

}  // namespace tarvensim_python::binding_kit
