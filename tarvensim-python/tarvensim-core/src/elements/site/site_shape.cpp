#include "elements/site/site_shape.hpp"

#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

void add_site_shape(py::module_& module) {
  binding_kit::class_<PySiteShape> cls(module, "SiteShape", "Site shape type in the simulation.");
  refuse_construction(cls, "SiteShape");
  cls.def_readonly("shape_type", &PySiteShape::shape_type, "str: The type of the shape.");
}

}  // namespace tarvensim_python::elements
