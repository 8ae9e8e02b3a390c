#include "elements/geom/geom_list.hpp"

#include <algorithm>

#include "elements/geom/geom.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

const std::vector<py::object>& geom_list(const py::object& model) {
  auto& scene_model = model.cast<tarvensim_python::model::PySceneModel&>();
  return scene_model.cached_handles("geoms", [&] {
    const auto& apparent = scene_model.model().store().get<tarvensim_hl::model::apparent::ApparentModel>();
    // Geometries without their low-level counterpart are not handed out.
    const std::size_t count = std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
    std::vector<py::object> geoms;
    for (std::size_t i = 0; i < count; ++i) geoms.push_back(new_geom_object(model, i));
    return geoms;
  });
}

}  // namespace tarvensim_python::elements::geom
