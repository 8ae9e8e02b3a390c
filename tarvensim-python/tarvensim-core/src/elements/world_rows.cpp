#include "elements/world_rows.hpp"

#include "binding_kit/array_argument.hpp"
#include "binding_kit/scalar_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

WorldRows world_rows(const data::PySceneData& data, py::handle value, std::string_view name, std::size_t columns) {
  WorldRows out{binding_kit::float32_any_strides(value, name)};
  const std::size_t item[] = {columns};
  out.per_world = binding_kit::check_shape(out.array, name, data.shape(), item, binding_kit::Broadcast::OneForAll);
  return out;
}

}  // namespace tarvensim_python::elements
