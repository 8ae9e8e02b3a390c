#include "binding_kit/array_argument.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/real_number.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

using npy = py::detail::npy_api;

[[noreturn]] void refuse(std::string_view name, const std::string& reason) {
  throw_type_error(fmt::format("argument '{}': {}", name, reason));
}

bool numeric_kind(const py::dtype& dtype) {
  const char kind = dtype.kind();
  return kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f';
}

/// float32 and float64, int32 and int64, in either byte order.
bool common_dtype(const py::dtype& dtype) {
  const char kind = dtype.kind();
  return (kind == 'f' || kind == 'i') && (dtype.itemsize() == 4 || dtype.itemsize() == 8);
}

/// The dtype as NumPy prints it: "float16", "<U1".
std::string dtype_text(const py::array& array) { return py::str(array.dtype()); }

void require_dtype(const py::array& array, std::string_view name, Dtypes dtypes) {
  if (dtypes == Dtypes::Common && !common_dtype(array.dtype())) {
    throw_type_error(fmt::format("{}: expected a float32 array, got {}", name, dtype_text(array)));
  }
  if (dtypes == Dtypes::AnyReal && !numeric_kind(array.dtype())) {
    refuse(name, fmt::format("an array of dtype {} holds no numbers", dtype_text(array)));
  }
}

/// Checks every element of a list or tuple (at any depth) before NumPy reads it, as
/// NumPy would otherwise take None as NaN and parse text: a real number for Python
/// (binding_kit::real_number) or an array of numbers. Nested lists are walked in order
/// with an explicit stack of owned references, so the first bad element is named.
void require_real_elements(py::handle value, std::string_view name) {
  std::vector<py::object> pending{py::reinterpret_borrow<py::object>(value)};
  while (!pending.empty()) {
    const py::object item = std::move(pending.back());
    pending.pop_back();
    if (PyList_Check(item.ptr()) || PyTuple_Check(item.ptr())) {
      const std::size_t first = pending.size();
      for (py::handle inner : py::iter(item)) pending.push_back(py::reinterpret_borrow<py::object>(inner));
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    } else if (py::isinstance<py::array>(item)) {
      const auto array = py::reinterpret_borrow<py::array>(item);
      if (!numeric_kind(array.dtype())) refuse(name, fmt::format("an array of dtype {} holds no numbers", dtype_text(array)));
    } else {
      real_number(item, name);
    }
  }
}

/// A list, a tuple or a number (checked element by element) through numpy.asarray.
py::array converted_numbers(py::handle value, std::string_view name) {
  require_real_elements(value, name);
  try {
    return py::module_::import("numpy").attr("asarray")(value, py::arg("dtype") = py::dtype::of<float>());
  } catch (py::error_already_set& error) {
    // NumPy says ValueError for a ragged sequence; to the caller it is a value of
    // the wrong type.
    if (!error.matches(PyExc_ValueError) && !error.matches(PyExc_TypeError)) throw;
    refuse(name, py::str(error.value()));
  }
}

/// Whether NumPy would read `value` as numbers without our element checks.
bool plain_numbers(py::handle value) {
  return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
         PyLong_Check(value.ptr());
}

/// `value` as an array of numbers (of its own dtype, or float32 when converted here).
py::array numeric_array(py::handle value, std::string_view name, Dtypes dtypes) {
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value);
  if (plain_numbers(value)) return converted_numbers(value, name);
  // A buffer, an object with __array__, a NumPy scalar or a sequence NumPy reads;
  // its own errors pass through.
  py::array given = py::module_::import("numpy").attr("asarray")(value);
  if (numeric_kind(given.dtype())) return given;
  // NumPy made no numbers of it (an object array around it, or text).
  if (dtypes == Dtypes::Common) throw_expected(value, "a numpy.ndarray of float32", name);
  return converted_numbers(value, name);
}

bool has_layout(const py::array& array, Layout layout) {
  const int flags = py::detail::array_proxy(array.ptr())->flags;
  if (!(flags & npy::NPY_ARRAY_ALIGNED_)) return false;
  return layout == Layout::AnyStrides || (flags & npy::NPY_ARRAY_C_CONTIGUOUS_);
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

py::array_t<float> float32_array(py::handle value, std::string_view name, Layout layout, Dtypes dtypes) {
  const py::array numbers = numeric_array(value, name, dtypes);
  require_dtype(numbers, name, dtypes);
  if (numbers.dtype().equal(py::dtype::of<float>()) && has_layout(numbers, layout)) {
    return py::reinterpret_borrow<py::array_t<float>>(numbers);
  }
  // The one copy: native-order float32 in C order.
  constexpr int flags = npy::NPY_ARRAY_ENSUREARRAY_ | npy::NPY_ARRAY_FORCECAST_ | npy::NPY_ARRAY_C_CONTIGUOUS_ |
                        npy::NPY_ARRAY_ALIGNED_;
  PyObject* converted =
      npy::get().PyArray_FromAny_(numbers.ptr(), py::dtype::of<float>().release().ptr(), 0, 0, flags, nullptr);
  if (converted == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::array_t<float>>(converted);
}

py::array_t<float> float32_argument(py::handle value, std::string_view name) {
  return float32_array(value, name, Layout::CContiguous, Dtypes::Common);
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
