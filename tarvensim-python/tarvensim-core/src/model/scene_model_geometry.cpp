#include "model/scene_model_geometry.hpp"

#include <optional>
#include <string>
#include <variant>

#include <pybind11/stl.h>

#include "binding_kit/element_key.hpp"
#include "elements/geom/geom_list.hpp"
#include "elements/geom/hfield.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using elements::geom::geom_list;

/// The index a lookup key names: a str through `find_name`, or the index itself.
template <class FindName>
std::optional<std::size_t> key_index(py::handle key, const FindName& find_name) {
  const binding_kit::ElementKey parsed = binding_kit::element_key(key);
  if (const auto* name = std::get_if<std::string>(&parsed)) return find_name(*name);
  return std::get<std::size_t>(parsed);
}

py::object get_geom(const py::object& self, py::handle key) {
  const auto& names = self.cast<const PySceneModel&>()
                          .model()
                          .store()
                          .get<tarvensim_hl::model::apparent::ApparentModel>()
                          .geom_names;
  const auto index = key_index(key, [&names](const std::string& name) -> std::optional<std::size_t> {
    const auto found = names.find(name);
    if (found == names.end()) return std::nullopt;
    return static_cast<std::size_t>(found->second);
  });
  const auto& geoms = geom_list(self);
  if (!index || *index >= geoms.size()) return py::none();
  return geoms[*index];
}

py::object get_hfield(const py::object& self, py::handle key) {
  const auto& model = self.cast<const PySceneModel&>();
  const auto index =
      key_index(key, [&model](const std::string& name) { return elements::geom::get_hfield_index(model, name); });
  if (!index) return py::none();
  return elements::geom::get_hfield(self, *index);
}

}  // namespace

void add_scene_model_geometry(py::module_& module) {
  auto cls = py::reinterpret_borrow<py::class_<PySceneModel>>(module.attr("SceneModel"));
  cls.def_property_readonly(
      "geoms", [](const py::object& self) { return py::list(py::cast(geom_list(self))); },
      "list[Geom]: The geometries, entry i for geometry i (an object of the subclass of its shape).");
  cls.def("get_geom", &get_geom, py::arg("arg"), "get_geom($self, arg)\nThe Geom of a name or an index, or None.");
  cls.def("get_hfield", &get_hfield, py::arg("arg"),
          "get_hfield($self, arg)\nA new HField for a name or an index, or None.");
}

}  // namespace tarvensim_python::model
