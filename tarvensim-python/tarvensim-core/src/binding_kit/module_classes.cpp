#include "binding_kit/module_classes.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

PyTypeObject* common_base_below(const py::module_& module) {
  for (const auto& item : py::reinterpret_borrow<py::dict>(PyModule_GetDict(module.ptr()))) {
    if (!PyType_Check(item.second.ptr())) continue;
    auto* root = reinterpret_cast<PyTypeObject*>(item.second.ptr());
    while (root->tp_base != nullptr && root->tp_base != &PyBaseObject_Type) root = root->tp_base;
    if (std::strcmp(root->tp_name, "pybind11_object") == 0) return root;
  }
  return nullptr;
}

std::vector<py::object> classes_under(PyTypeObject* base) {
  std::vector<py::object> out;
  std::unordered_set<PyObject*> seen{reinterpret_cast<PyObject*>(base)};
  std::vector<py::object> pending{py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(base))};
  // `__subclasses__` holds its classes weakly, so the walk keeps a reference to each.
  while (!pending.empty()) {
    const py::object type = std::move(pending.back());
    pending.pop_back();
    const py::list subclasses = type.attr("__subclasses__")();
    for (std::size_t i = 0; i < subclasses.size(); ++i) {
      py::object derived = subclasses[i];
      if (!seen.insert(derived.ptr()).second) continue;
      out.push_back(derived);
      pending.push_back(std::move(derived));
    }
  }
  return out;
}

std::vector<py::object> classes_of(const py::module_& module, const std::vector<py::object>& classes) {
  const std::string prefix = std::string(py::str(module.attr("__name__"))) + ".";
  std::vector<py::object> out;
  for (const py::object& cls : classes) {
    if (std::string_view(reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_name).starts_with(prefix)) out.push_back(cls);
  }
  return out;
}

}  // namespace tarvensim_python::binding_kit
