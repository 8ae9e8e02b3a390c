#include "binding_kit/property_words.hpp"

#include <utility>
#include <vector>

#include "binding_kit/arity_messages.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

void use_python_words_in_properties(py::handle cls) {
  std::vector<std::pair<py::object, py::object>> replaced;
  const py::dict own = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_dict);
  for (const auto& [name, attribute] : own) {
    if (!PyObject_TypeCheck(attribute.ptr(), &PyProperty_Type)) continue;
    bool changed = false;
    py::object parts[3];
    const char* const part_names[3] = {"fget", "fset", "fdel"};
    for (int i = 0; i < 3; ++i) {
      const py::object given = attribute.attr(part_names[i]);
      parts[i] = in_python_words(given);
      changed = changed || !parts[i].is(given);
    }
    if (!changed) continue;
    // Of the same kind (pybind11's static properties derive from Python's).
    py::object made = py::type::handle_of(attribute)(parts[0], parts[1], parts[2], attribute.attr("__doc__"));
    replaced.emplace_back(py::reinterpret_borrow<py::object>(name), std::move(made));
  }
  // Set once the walk is over: the class's dictionary must not change under it.
  for (const auto& [name, made] : replaced) py::setattr(cls, name, made);
}

}  // namespace tarvensim_python::binding_kit
