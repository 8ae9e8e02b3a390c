/*
 * Gives the model a way to count its geometries and a way to build one handle, and returns the
 * handle list for that kind.
 */
#include "elements/geom/geom_list.hpp"

#include <algorithm>

#include "elements/geom/geom.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

const model::HandleKind kGeoms{
    [](const model::PySceneModel& model) {
      // Taking the smaller size keeps an index valid in both tables: 5 geoms and 4 low maps give
      // handles 0 to 3.
      const auto& apparent = model.model().store().get<tarvensim_hl::model::apparent::ApparentModel>();
      // Geometries without their low-level counterpart are not handed out.
      return std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
    },
    &new_geom_object};

}  // namespace

model::KindHandles geom_list(const py::object& model) {
  return model.cast<const model::PySceneModel&>().handles(model, kGeoms);
}

}  // namespace tarvensim_python::elements::geom
