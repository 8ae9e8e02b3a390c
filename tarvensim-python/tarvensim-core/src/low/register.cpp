#include "low/register.hpp"

#include "binding_kit/fix_import.hpp"
#include "low/low_data.hpp"
#include "low/low_enums.hpp"
#include "low/low_scene_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

void register_module(py::module_& parent, std::string_view parent_name) {
  py::module_ low = parent.def_submodule("low", "Low-level views of scene models and scene data.");
  add_low_data(low);
  add_low_scene_model(low);
  add_low_enums(low);
  binding_kit::fix_import(low, parent_name);
}

}  // namespace tarvensim_python::low
