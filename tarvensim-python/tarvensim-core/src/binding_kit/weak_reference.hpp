#pragma once

// Weak references a record keeps to Python objects it hands out but must not own
// (they hold the record's object: owning them would make a reference cycle).

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The object `weak` refers to, or a null object when it is gone or `weak` is no
/// weak reference (none made yet, or the collector cleared the slot to None).
inline pybind11::object weak_target(const pybind11::object& weak) {
  if (!weak || !PyWeakref_CheckRef(weak.ptr())) return {};
  PyObject* target = PyWeakref_GetObject(weak.ptr());  // borrowed; None once the target is freed
  if (target == Py_None) return {};
  return pybind11::reinterpret_borrow<pybind11::object>(target);
}

/// The object `slot` weakly refers to while it lives; otherwise a new one from
/// `make()`, which `slot` then refers to weakly. `slot` must stay in place meanwhile.
template <class Make>
pybind11::object weakly_kept(pybind11::object& slot, Make&& make) {
  if (pybind11::object alive = weak_target(slot)) return alive;
  pybind11::object made = make();
  // Making it may run Python code (the collector, weak-reference callbacks) that
  // asked for the same object meanwhile: the first one kept is the one handed out.
  if (pybind11::object alive = weak_target(slot)) return alive;
  slot = pybind11::weakref(made);
  return made;
}

}  // namespace tarvensim_python::binding_kit
