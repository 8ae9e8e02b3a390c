#include "elements/geom/geom_list.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "elements/geom/geom.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

const std::vector<py::object>& geom_list(const py::object& model) {
  // Touched only with the interpreter lock held; never destroyed, so no Python
  // object is released after the interpreter is gone.
  static auto* lists = new std::unordered_map<std::uint64_t, std::vector<py::object>>();
  const auto& scene_model = model.cast<const model::PySceneModel&>();
  auto found = lists->find(scene_model.uid());
  if (found != lists->end()) return found->second;
  const auto& apparent = scene_model.model().store().get<tarvensim_hl::model::apparent::ApparentModel>();
  // Geometries without their low-level counterpart are not handed out.
  const std::size_t count = std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
  std::vector<py::object> geoms;
  for (std::size_t i = 0; i < count; ++i) geoms.push_back(new_geom_object(model, i));
  return lists->emplace(scene_model.uid(), std::move(geoms)).first->second;
}

}  // namespace tarvensim_python::elements::geom
