/*
 * Lets Python look up a model's geometries and height fields by name or by index. Both lookups
 * turn the key into an index with the same helper, return None when it yields none, and otherwise
 * fetch the object at that index. The members are attached to a class that must already be
 * registered.
 */
#include "model/scene_model_geometry.hpp"

#include <pybind11/stl.h>

#include "binding_kit/element_key.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/geom/geom_list.hpp"
#include "elements/geom/hfield.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using elements::geom::geom_list;

py::object get_geom(const py::object& self, py::handle key) {
  const auto& names = self.cast<const PySceneModel&>()
                          .model()
                          .store()
                          .get<tarvensim_hl::model::apparent::ApparentModel>()
                          .geom_names;
  const KindHandles geoms = geom_list(self);
  // The index found among `names` is used on `geoms`, so both must keep the same order: a name at
  // position 2 returns `geoms[2]`. The bound is the number of handles; with 3 geoms, index 3 gives
  // None.
  const auto index = binding_kit::element_index(key, "arg", names, 0, geoms.size());
  if (!index) return py::none();
  return geoms[*index];
}

py::object get_hfield(const py::object& self, py::handle key) {
  const auto& fields = elements::geom::hfields_of(self.cast<const PySceneModel&>());
  const auto index = binding_kit::element_index(key, "arg", fields, 0, fields.len());
  if (!index) return py::none();
  return elements::geom::get_hfield(self, *index);
}

}  // namespace

void add_scene_model_geometry(py::module_& module) {
  // `reinterpret_borrow` does not check the type, and `attr` throws when the module has no
  // `SceneModel`, so `add_scene_model` must run first.
  auto cls = py::reinterpret_borrow<binding_kit::class_<PySceneModel>>(module.attr("SceneModel"));
  cls.def_property_readonly(
      "geoms", [](const py::object& self) { return geom_list(self).list(); },
      "list[Geom]: The geometries, entry i for geometry i (an object of the subclass of its shape).");
  cls.def("get_geom", &get_geom, py::arg("arg"), "get_geom($self, arg)\nThe geom of a name or an index, or None.\n\n"
          "Args:\n    arg (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Geom]: the geom; None for a name no geom has or an index past the last.");
  cls.def(
      "get_hfield", &get_hfield, py::arg("arg"),
      "get_hfield($self, arg)\nA new HField for a name or an index, or None.\n\n"
      "Args:\n    arg (str or int): the name, or the index counted from 0.\n\n"
      "Returns:\n    Optional[HField]: a new handle; None for a name no height field has or an index past the last.");
}

}  // namespace tarvensim_python::model
