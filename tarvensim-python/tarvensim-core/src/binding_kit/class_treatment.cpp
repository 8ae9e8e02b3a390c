#include "binding_kit/class_treatment.hpp"

#include <vector>

#include "binding_kit/arity_messages.hpp"
#include "binding_kit/class_assignment.hpp"
#include "binding_kit/copy_protocol.hpp"
#include "binding_kit/module_classes.hpp"
#include "binding_kit/property_words.hpp"
#include "binding_kit/unmade_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// Whether `treat_classes` has run (under the interpreter lock, as every step here).
bool treated = false;

}  // namespace

void treat_classes(py::module_& module) {
  use_python_arity_messages();
  if (PyTypeObject* base = common_base_below(module)) {
    for (const py::object& cls : classes_of(module, classes_under(base))) use_python_words_in_properties(cls);
  }
  keep_unmade_values(module);
  refuse_class_assignment(module);
  refuse_copy_protocol(module);
  treated = true;
}

void treat_class_made_later(py::handle cls) {
  if (!treated) return;
  // The pass over the records leaves what it met before as it is.
  use_python_arity_messages();
  use_python_words_in_properties(cls);
  keep_unmade_values_of(cls);
  refuse_copy_protocol_of(cls);
}

}  // namespace tarvensim_python::binding_kit
