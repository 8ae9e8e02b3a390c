/*
 * Registers the Python class Link over a small handle of model object and index, and resolves the
 * link's name through a fresh viewer on each read. One class object is passed in turn to three
 * helpers, which add the structural members and getters, the mass overrides, and the forces and
 * torques.
 */
#include "model/link.hpp"

#include <optional>
#include <string>

#include <pybind11/stl.h>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "model/link_members.hpp"
#include "model/link_overrides.hpp"
#include "model/link_wrenches.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

std::optional<std::string> link_name(const PyLink& link) {
  // The cast yields a reference into the Python object that link.model keeps alive, so the model
  // is not copied.
  const auto& scene_model = link.model.cast<const PySceneModel&>();
  const tarvensim_hl::model::SceneTreeViewer viewer(scene_model.model());
  // Returned by value, so the string does not depend on the local viewer.
  return viewer.link(link.index).link.name;
}

}  // namespace

void add_link(py::module_& module) {
  binding_kit::class_<PyLink> cls(module, "Link",
                                  "The Link object represents a kinematic link in the scene.\n\n"
                                  "It gives access to the link's name, index, joint indices, number of joints\n"
                                  "and joints, its place in the tree, its pose and velocity per world, per-world\n"
                                  "overrides of its mass properties, and the external forces and torques applied\n"
                                  "to it for the next step.",
                                  binding_kit::gc_members<&PyLink::model>());
  cls.def_readonly("model", &PyLink::model, "SceneModel: The scene model that this link belongs to.");
  cls.def_readonly("index", &PyLink::index, "int: The index of the link in the :func:`tarvensim.SceneModel.links`.");
  cls.def_property_readonly("name", &link_name, "Optional[str]: The link's name, or None; unique within the scene.");
  add_link_members(cls);
  add_link_overrides(cls);
  add_link_wrenches(cls);
}

}  // namespace tarvensim_python::model
