#include "elements/world_rows.hpp"

#include "binding_kit/array_argument.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

WorldRows world_rows(const data::PySceneData& data, py::handle value, std::string_view name, std::size_t columns) {
  WorldRows out{binding_kit::float32_array(value, name, binding_kit::Layout::AnyStrides, binding_kit::Dtypes::AnyReal)};
  const std::size_t item[] = {columns};
  out.per_world = binding_kit::check_shape(out.array, name, data.shape(), item, binding_kit::Broadcast::OneForAll);
  return out;
}

}  // namespace tarvensim_python::elements
