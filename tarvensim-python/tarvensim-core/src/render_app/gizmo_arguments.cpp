/*
 * Reads loosely typed Python arguments into the fixed C++ types the gizmo calls need. Vectors and
 * quaternions share one sequence reader that differs only in its length N, and it reports the
 * first problem it meets as a Python exception. Colours are handled in two steps, extraction by
 * color_of and the range check by checked_color, so a caller can do other work between them.
 */
#include "render_app/gizmo_arguments.hpp"

#include <limits>
#include <span>
#include <string>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "tarven_utils/text.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

[[noreturn]] void raise_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

template <std::size_t N>
std::array<float, N> floats_of_sequence(py::handle value) {
  // A str also passes PySequence_Check, so it is ruled out by name and reported as the wrong kind
  // of argument rather than by its length or items.
  if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr())) {
    binding_kit::throw_expected(value, "a sequence of float");
  }
  const Py_ssize_t length = PySequence_Size(value.ptr());
  if (length < 0) throw py::error_already_set();
  // Checked before any item is read: (1, 2) read as a vector gives "expected a sequence of length
  // 3 (got 2)".
  if (static_cast<std::size_t>(length) != N)
    raise_value_error(fmt::format("expected a sequence of length {} (got {})", N, length));
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    // PySequence_GetItem returns a new reference; stealing it lets the object release it at the
    // end of each turn.
    const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(value.ptr(), static_cast<Py_ssize_t>(i)));
    if (!item) throw py::error_already_set();
    if (!PyFloat_Check(item.ptr()) && !PyLong_Check(item.ptr()) && !py::hasattr(item, "__float__"))
      binding_kit::throw_expected(item, "float");
    const double number = PyFloat_AsDouble(item.ptr());
    // -1.0 is both a legal value and the failure marker, so only a pending Python error tells them
    // apart.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    out[i] = static_cast<float>(number);
  }
  return out;
}

}  // namespace

Eigen::Vector3f vector3_of(py::handle value) {
  const std::array<float, 3> v = floats_of_sequence<3>(value);
  return {v[0], v[1], v[2]};
}

std::array<float, 4> quaternion_of(py::handle value) { return floats_of_sequence<4>(value); }

std::uint32_t count_of(py::handle value, const char* name) {
  const std::size_t count = binding_kit::extract_usize(value, name);
  // 4294967295 is the largest count accepted; 4294967296 raises instead of wrapping to 0 in the
  // cast below.
  if (count > std::numeric_limits<std::uint32_t>::max()) {
    PyErr_SetString(PyExc_OverflowError,
                    fmt::format("argument '{}': out of range integral type conversion attempted", name).c_str());
    throw py::error_already_set();
  }
  return static_cast<std::uint32_t>(count);
}

PyColor color_of(py::handle value, const char* name) { return binding_kit::extract_instance<PyColor>(value, name); }

app_framework::render::LinearRgba checked_color(const PyColor& color) {
  const std::array<float, 4> components{color.r, color.g, color.b, color.a};
  for (const float c : components) {
    // Comparisons with NaN are false, so the negated form rejects it, where testing c < 0 or c > 1
    // would let it through.
    if (!(c >= 0.0f && c <= 1.0f)) {
      raise_value_error(fmt::format("Color must be in the range 0.0..=1.0:{}",
                                    tarven_utils::text::debug(std::span<const float>(components))));
    }
  }
  return {color.r, color.g, color.b, color.a};
}

}  // namespace tarvensim_python::render_app
