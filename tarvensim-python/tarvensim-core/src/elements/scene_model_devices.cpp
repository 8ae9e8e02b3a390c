/*
 * Gives `SceneModel` its actuator and site members. Lists and single lookups both go through the
 * model's `handles` call, which is told by a HandleKind how many elements there are and how to
 * make the handle of one. A lookup first turns a name or an index into a checked index with the
 * model's name map, then asks for that entry. The class `SceneModel` must be registered before
 * these members are added.
 */
#include "elements/scene_model_devices.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "binding_kit/element_key.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/actuator/actuator.hpp"
#include "elements/site/site.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/sites/site_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using model::PySceneModel;
using tarvensim_actuator::apparent::ApparentActuatorSet;

const ApparentActuatorSet& actuator_set(const py::object& scene_model) {
  return scene_model.cast<const PySceneModel&>().model().store().get<ApparentActuatorSet>();
}

py::list actuators(const py::object& scene_model) { return actuator_handles(scene_model).list(); }

// Splits the work in two: the stored set answers which index the key means, and the handle
// collection supplies the Python object for it.
py::object get_actuator(const py::object& scene_model, py::handle key) {
  const ApparentActuatorSet& set = actuator_set(scene_model);
  // The label "arg" matches the Python parameter name given to `py::arg` below; rename both
  // together. Indices count from 0, so with three actuators 2 is the last one and 3 gives None.
  const auto index = binding_kit::element_index(key, "arg", set.name_index, 0, set.actuators.size());
  // Tests whether an index was found, not its value, so index 0 still returns the first actuator.
  return index ? actuator_handles(scene_model).at(*index) : py::none();
}

const tarvensim_sites::model::SiteModel& site_model(const py::object& scene_model) {
  return scene_model.cast<const PySceneModel&>().model().store().get<tarvensim_sites::model::SiteModel>();
}

// Pairs a count with a maker. The maker stores the Python SceneModel object in the handle, so a
// Site keeps its model alive; its `py::cast` needs the Site class to be registered by the time a
// handle is made.
const model::HandleKind kSites{
    [](const PySceneModel& model) {
      return model.model().store().get<tarvensim_sites::model::SiteModel>().sites.size();
    },
    [](const py::object& scene_model, std::size_t index) { return py::cast(PySite{scene_model, index}); }};

// Same pair for actuators, with the maker `new_actuator` defined elsewhere; the count must come
// from the same list that `get_actuator` uses as its bound.
const model::HandleKind kActuators{
    [](const PySceneModel& model) { return model.model().store().get<ApparentActuatorSet>().actuators.size(); },
    &new_actuator};

/// The Site objects of a SceneModel object, entry i for site i.
model::KindHandles site_handles(const py::object& scene_model) {
  // The model is passed twice in effect: the cast reaches the C++ object, and the argument is the
  // Python object that new handles refer to.
  return scene_model.cast<const PySceneModel&>().handles(scene_model, kSites);
}

py::list sites(const py::object& scene_model) { return site_handles(scene_model).list(); }

py::object get_site(const py::object& scene_model, py::handle key) {
  const auto& sites = site_model(scene_model);
  const auto index = binding_kit::element_index(key, "key", sites.name_to_index, 0, sites.sites.size());
  return index ? site_handles(scene_model).at(*index) : py::none();
}

}  // namespace

// Stands outside the unnamed namespace because it has a header declaration, through which the
// functions above can call it before this definition.
model::KindHandles actuator_handles(const py::object& scene_model) {
  return scene_model.cast<const PySceneModel&>().handles(scene_model, kActuators);
}

void add_scene_model_devices(py::module_& module) {
  auto cls = py::reinterpret_borrow<binding_kit::class_<PySceneModel>>(module.attr("SceneModel"));
  cls.def_property_readonly("actuators", &actuators,
                            "List[Actuator]: The actuators of the model, entry i for actuator i.");
  cls.def("get_actuator", &get_actuator, py::arg("arg"),
          "get_actuator($self, arg)\nThe actuator of a name or an index, or None.\n\n"
          "Args:\n    arg (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Actuator]: the actuator; None for a name no actuator has or an index past the last.");
  cls.def_property_readonly("sites", &sites, "List[Site]: The sites of the model, entry i for site i.");
  cls.def("get_site", &get_site, py::arg("key"),
          "get_site($self, key)\nThe site of a name or an index, or None.\n\n"
          "Args:\n    key (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Site]: the site; None for a name no site has or an index past the last.");
}

}  // namespace tarvensim_python::elements
