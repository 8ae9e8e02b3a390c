/*
 * Scans a float array in C order and raises ValueError at the first NaN or infinity. The scan
 * counts flat positions; index_of turns one into an index per axis, which value_at uses to read
 * arrays that are not C-contiguous and the message uses to name the place.
 */
#include "binding_kit/finite_values.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// The C-order index of flat position `flat` in `array`.
std::vector<std::size_t> index_of(const py::array& array, std::size_t flat) {
  std::vector<std::size_t> index(static_cast<std::size_t>(array.ndim()));
  // The last axis varies fastest: in shape (2, 4), flat 7 gives 7 % 4 = 3, then 7 / 4 = 1 and 1 %
  // 2 = 1, so [1, 3].
  for (std::size_t axis = index.size(); axis-- > 0;) {
    const auto extent = static_cast<std::size_t>(array.shape(static_cast<py::ssize_t>(axis)));
    index[axis] = flat % extent;
    flat /= extent;
  }
  return index;
}

/// The value at `index`, read through the array's strides.
float value_at(const py::array_t<float>& array, const std::vector<std::size_t>& index) {
  const auto* bytes = reinterpret_cast<const char*>(array.data());
  for (std::size_t axis = 0; axis < index.size(); ++axis) {
    // Strides count bytes and may be negative, hence the char pointer and the signed product.
    bytes += static_cast<py::ssize_t>(index[axis]) * array.strides(static_cast<py::ssize_t>(axis));
  }
  return *reinterpret_cast<const float*>(bytes);
}

}  // namespace

void require_finite_values(const py::array_t<float>& array, std::string_view name) {
  const auto count = static_cast<std::size_t>(array.size());
  const bool contiguous = (array.flags() & py::array::c_style) != 0;
  for (std::size_t i = 0; i < count; ++i) {
    // An empty array never gets here, so index_of never divides by a zero extent.
    const float value = contiguous ? array.data()[i] : value_at(array, index_of(array, i));
    if (std::isfinite(value)) continue;
    const std::vector<std::size_t> index = index_of(array, i);
    const std::string where = index.empty() ? std::string() : fmt::format("[{}]", fmt::join(index, ", "));
    const std::string message =
        fmt::format("{}{} is not finite: {}", name, where, tarven_utils::text::debug(value));
    PyErr_SetString(PyExc_ValueError, message.c_str());
    throw py::error_already_set();
  }
}

}  // namespace tarvensim_python::binding_kit
