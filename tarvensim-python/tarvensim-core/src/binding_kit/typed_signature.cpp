#include "binding_kit/typed_signature.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

std::string signature_in_doc(py::handle function) {
  const std::string name = py::str(function.attr("__name__"));
  const std::string doc = py::str(function.attr("__doc__"));
  // Without user docstrings the docstring is the name, the signature and a line end.
  return doc.substr(name.size(), doc.size() - name.size() - 1);
}

}  // namespace tarvensim_python::binding_kit
