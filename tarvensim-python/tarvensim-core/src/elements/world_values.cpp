#include "elements/world_values.hpp"

#include "binding_kit/array_argument.hpp"
#include "binding_kit/scalar_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

internal::StridedSlice WorldValues::slice(std::size_t count) const {
  const auto* data = reinterpret_cast<const std::byte*>(array.data());
  if (!per_world) return {data, count, 0};
  return {data, static_cast<std::size_t>(array.shape(0)), array.strides(0)};
}

WorldValues world_values(const data::PySceneData& data, py::handle value, std::string_view name,
                         bool contiguous_rows) {
  WorldValues out{binding_kit::float32_any_strides(value, name)};
  out.per_world = binding_kit::check_shape(out.array, name, data.shape(), {}, binding_kit::Broadcast::OneForAll);
  if (out.per_world && contiguous_rows) binding_kit::require_contiguous(out.array);
  return out;
}

}  // namespace tarvensim_python::elements
