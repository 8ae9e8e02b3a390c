#include "elements/world_values.hpp"

#include "binding_kit/array_argument.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

internal::StridedSlice WorldValues::slice(std::size_t count) const {
  const auto* data = reinterpret_cast<const std::byte*>(array.data());
  if (!per_world) return {data, count, 0};
  return {data, static_cast<std::size_t>(array.shape(0)), array.strides(0)};
}

WorldValues world_values(const data::PySceneData& data, py::handle value, std::string_view name,
                         bool contiguous_rows) {
  const auto layout = contiguous_rows ? binding_kit::Layout::CContiguous : binding_kit::Layout::AnyStrides;
  WorldValues out{binding_kit::float32_array(value, name, layout, binding_kit::Dtypes::AnyReal)};
  out.per_world = binding_kit::check_shape(out.array, name, data.shape(), {}, binding_kit::Broadcast::OneForAll);
  return out;
}

}  // namespace tarvensim_python::elements
