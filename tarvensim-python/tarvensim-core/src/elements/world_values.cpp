#include "elements/world_values.hpp"

#include "binding_kit/array_checks.hpp"
#include "binding_kit/scalar_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

WorldValues world_values(const data::PySceneData& data, py::handle value, std::string_view name,
                         bool contiguous_rows) {
  const py::array_t<float> array = binding_kit::float32_any_strides(value, name);
  const std::vector<std::size_t> shape = binding_kit::shape_of(array);
  WorldValues out;
  out.per_world = binding_kit::check_array_shape(shape, data.batched(), {});
  if (!out.per_world || contiguous_rows) binding_kit::require_contiguous(array);
  if (out.per_world) {
    const auto view = array.unchecked<1>();
    out.values.reserve(static_cast<std::size_t>(view.shape(0)));
    for (py::ssize_t i = 0; i < view.shape(0); ++i) out.values.push_back(view(i));
  } else {
    out.values.push_back(*array.data());
  }
  return out;
}

}  // namespace tarvensim_python::elements
