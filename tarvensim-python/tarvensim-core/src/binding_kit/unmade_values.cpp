#include "binding_kit/unmade_values.hpp"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "binding_kit/direct_calls.hpp"
#include "binding_kit/module_classes.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace unmade {

std::size_t live_count = 0;

}  // namespace unmade

namespace {

/// What is kept, under the interpreter lock as every step here. Never freed: it holds
/// Python objects, which must not be released after the interpreter has ended.
struct Kept {
  /// The module's classes.
  std::unordered_set<PyTypeObject*> classes;
  /// Each unmade instance and the weak reference (owned) whose callback forgets it, or
  /// null where none could be made: such an instance stays unmade.
  std::unordered_map<PyObject*, PyObject*> reference_of;
  /// Each of those weak references and its instance.
  std::unordered_map<PyObject*, PyObject*> instance_of;
};

Kept& kept() {
  static Kept* const all = new Kept;
  return *all;
}

void count_live() { unmade::live_count = kept().reference_of.size(); }

PyObject* forget_dead(PyObject*, PyObject* reference);

PyMethodDef forget_dead_method{"forget_unmade_instance", &forget_dead, METH_O, nullptr};

/// The callback of every unmade instance's weak reference, made once.
PyObject* weak_reference_callback() {
  static PyObject* const callback = [] {
    PyObject* made = PyCFunction_New(&forget_dead_method, nullptr);
    if (made == nullptr) throw py::error_already_set();
    return made;
  }();
  return callback;
}

/// Keeps `instance` as unmade until its weak reference's callback runs; false, with the
/// Python error set, where no weak reference can be made to it.
bool keep(PyObject* instance) {
  PyObject* reference = PyWeakref_NewRef(instance, weak_reference_callback());
  if (reference == nullptr) return false;
  Kept& all = kept();
  all.reference_of[instance] = reference;
  all.instance_of[reference] = instance;
  count_live();
  return true;
}

/// An unmade instance's weak reference was cleared. Its instance is dying (its count is
/// 0), or a collection found it unreachable: the collector clears such references before
/// it runs the finalizers, which may still use the instance or keep it alive, so it
/// stays unmade under a new reference.
PyObject* forget_dead(PyObject*, PyObject* reference) {
  Kept& all = kept();
  const auto found = all.instance_of.find(reference);
  if (found == all.instance_of.end()) Py_RETURN_NONE;
  PyObject* instance = found->second;
  all.instance_of.erase(found);
  all.reference_of.erase(instance);
  // CPython hands the reference over borrowed and does not use it once this returns.
  const py::object released = py::reinterpret_steal<py::object>(reference);
  if (Py_REFCNT(instance) > 0 && !keep(instance)) {
    PyErr_Clear();
    all.reference_of[instance] = nullptr;
  }
  count_live();
  Py_RETURN_NONE;
}

/// Whether instances of `type` are the module's: it is one of its classes, or derives from
/// one in Python.
bool of_the_module(PyTypeObject* type) {
  const std::unordered_set<PyTypeObject*>& classes = kept().classes;
  if (classes.contains(type)) return true;
  PyObject* order = type->tp_mro;
  for (Py_ssize_t i = 0; order != nullptr && i < PyTuple_GET_SIZE(order); ++i) {
    if (classes.contains(reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(order, i)))) return true;
  }
  return false;
}

/// pybind11's common base of the classes it makes, and its constructor, which every
/// class inherits.
PyTypeObject* pybind11_base = nullptr;
newfunc pybind11_new = nullptr;

/// The base itself has no C++ value to make. Every other class under it has a
/// registered one: pybind11 made it, or a class statement derived it from one that
/// pybind11 made (none may derive from the base directly).
PyObject* new_instance(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  if (type == pybind11_base) {
    PyErr_Format(PyExc_TypeError, "cannot create '%.200s' instances", type->tp_name);
    return nullptr;
  }
  PyObject* instance = nullptr;
  try {
    instance = pybind11_new(type, args, kwargs);
  } catch (...) {
    detail::set_error_of_current_exception();
    return nullptr;
  }
  if (instance != nullptr && of_the_module(type) && !keep(instance)) Py_CLEAR(instance);
  return instance;
}

}  // namespace

namespace unmade {

bool is_kept(PyObject* object) { return kept().reference_of.contains(object); }

}  // namespace unmade

void mark_made(PyObject* instance) {
  if (!any_unmade()) return;
  Kept& all = kept();
  const auto found = all.reference_of.find(instance);
  if (found == all.reference_of.end()) return;
  const py::object released = py::reinterpret_steal<py::object>(found->second);
  if (found->second != nullptr) all.instance_of.erase(found->second);
  all.reference_of.erase(found);
  count_live();
}

void keep_unmade_values(py::module_& module) {
  PyTypeObject* base = common_base_below(module);
  if (base == nullptr) return;
  const std::vector<py::object> classes = classes_under(base);
  for (const py::object& cls : classes_of(module, classes)) keep_unmade_values_of(cls);
  // Each class copied the base's constructor when it was made. `Class.__new__(Class)`
  // runs the base's `__new__`, which Python refuses as unsafe where the class's
  // constructor is another, so the classes are given the same one.
  if (base->tp_new == &new_instance) return;
  pybind11_base = base;
  pybind11_new = base->tp_new;
  for (const py::object& cls : classes) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (type->tp_new == pybind11_new) type->tp_new = &new_instance;
  }
  base->tp_new = &new_instance;
  // pybind11 sets a new class's base itself; a class statement deriving from the base
  // would make a class without a C++ value, whose construction pybind11 aborts.
  base->tp_flags &= ~static_cast<unsigned long>(Py_TPFLAGS_BASETYPE);
  PyType_Modified(base);
}

void keep_unmade_values_of(py::handle cls) { kept().classes.insert(reinterpret_cast<PyTypeObject*>(cls.ptr())); }

}  // namespace tarvensim_python::binding_kit
