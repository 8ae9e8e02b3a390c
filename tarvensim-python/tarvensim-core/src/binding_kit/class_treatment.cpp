#include "binding_kit/class_treatment.hpp"

#include "binding_kit/arity_messages.hpp"
#include "binding_kit/copy_protocol.hpp"
#include "binding_kit/unmade_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// Whether `treat_classes` has run (under the interpreter lock, as every step here).
bool treated = false;

}  // namespace

void treat_classes(py::module_& module) {
  use_python_arity_messages();
  refuse_unmade_values(module);
  refuse_copy_protocol(module);
  treated = true;
}

void treat_class_made_later(py::module_& module, py::handle cls) {
  if (!treated) return;
  // Both passes leave what they met before as it is.
  use_python_arity_messages();
  refuse_unmade_values(module);
  refuse_copy_protocol_of(cls);
}

}  // namespace tarvensim_python::binding_kit
