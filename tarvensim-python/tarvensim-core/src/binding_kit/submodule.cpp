#include "binding_kit/submodule.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

py::module_ add_submodule(py::module_& parent, const char* name, const char* doc) {
  py::module_ submodule = parent.def_submodule(name, doc);
  py::module_::import("sys").attr("modules")[submodule.attr("__name__")] = submodule;
  return submodule;
}

}  // namespace tarvensim_python::binding_kit
