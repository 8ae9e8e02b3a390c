#include "vsd/draft_objects.hpp"

namespace py = pybind11;

namespace tarvensim_python::vsd {

namespace {
py::handle registering;
}

void set_vsd_module(py::handle vsd) { registering = vsd; }

py::module_ vsd_module() {
  if (registering) return py::reinterpret_borrow<py::module_>(registering);
  return py::module_::import("tarvensim.vsd");
}

}  // namespace tarvensim_python::vsd
