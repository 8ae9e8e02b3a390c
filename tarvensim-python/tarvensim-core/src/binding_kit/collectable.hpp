#pragma once

// Garbage-collector support for a class whose record holds one Python object.
//
// A record that refers to a Python object which refers back to it (a SceneData
// and its LowData) forms a reference cycle. Reference counting alone never frees
// such a pair; the cycle collector frees it once nothing outside the pair refers
// to either, provided both types report the references they hold (tp_traverse)
// and can drop them (tp_clear).

#include <utility>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

namespace detail {

/// The record of `self`, or null while it is not constructed (the collector may
/// visit an object whose `__init__` is still running or has failed). Reads the
/// instance layout directly: the collector must not run Python code, and the
/// binding layer's type lookups may (they cache Python subclasses on first use).
/// An object with several bound bases reports nothing, which keeps it alive.
template <class Record>
Record* constructed_record(PyObject* self) {
  auto* instance = reinterpret_cast<pybind11::detail::instance*>(self);
  if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
  return static_cast<Record*>(instance->simple_value_holder[0]);
}

}  // namespace detail

/// The class option (pass it to `pybind11::class_`) that makes the instances of
/// `Record` tracked by the cycle collector, reporting `Record::*Member`.
template <class Record, pybind11::object Record::*Member>
pybind11::custom_type_setup collectable() {
  return pybind11::custom_type_setup([](PyHeapTypeObject* heap_type) {
    PyTypeObject* type = &heap_type->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) -> int {
      // Instances of a heap type hold a reference to their type.
      Py_VISIT(Py_TYPE(self));
      if (Record* record = detail::constructed_record<Record>(self)) Py_VISIT((record->*Member).ptr());
      return 0;
    };
    type->tp_clear = [](PyObject* self) -> int {
      if (Record* record = detail::constructed_record<Record>(self)) {
        // The member is empty before the object it held is released, as Py_CLEAR does.
        pybind11::object dropped = std::move(record->*Member);
      }
      return 0;
    };
    // The collector must not see the object while its record is destroyed.
    type->tp_dealloc = [](PyObject* self) {
      PyObject_GC_UnTrack(self);
      pybind11::detail::pybind11_object_dealloc(self);
    };
  });
}

}  // namespace tarvensim_python::binding_kit
