#include "elements/world_rows.hpp"

#include <fmt/format.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/scalar_values.hpp"
#include "elements/element_support.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

WorldRows world_rows(const data::PySceneData& data, py::handle value, std::string_view name, std::size_t columns) {
  WorldRows out{binding_kit::float32_any_strides(value, name)};
  const std::size_t item[] = {columns};
  out.per_world = binding_kit::check_array_shape(binding_kit::shape_of(out.array), data.batched(), item);
  // Rows are read as a two-dimensional view: rows × columns.
  if (out.per_world && out.array.ndim() != 2) {
    throw_value_error(fmt::format("Invalid batched override array dimensionality: {}", out.array.ndim()));
  }
  return out;
}

}  // namespace tarvensim_python::elements
