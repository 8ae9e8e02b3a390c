#include "model/scene_model_geometry.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>
#include <pybind11/stl.h>

#include "elements/geom/geom_list.hpp"
#include "elements/geom/hfield.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using elements::geom::geom_list;

/// The index a lookup key names: a str through `find_name`, or a non-negative int;
/// anything else is RuntimeError "Invalid argument type: {}" naming the key's type.
template <class FindName>
std::optional<std::size_t> key_index(py::handle key, const FindName& find_name) {
  if (PyUnicode_Check(key.ptr())) return find_name(key.cast<std::string>());
  if (PyIndex_Check(key.ptr())) {
    py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(key.ptr()));
    if (!value) throw py::error_already_set();
    const unsigned long long n = PyLong_AsUnsignedLongLong(value.ptr());
    if (!(n == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return static_cast<std::size_t>(n);
    PyErr_Clear();
  }
  const std::string type_text = py::str(py::type::handle_of(key));
  PyErr_SetString(PyExc_RuntimeError, fmt::format("Invalid argument type: {}", type_text).c_str());
  throw py::error_already_set();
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
