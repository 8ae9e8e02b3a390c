#pragma once

// The C++ record a pybind11 instance holds, read from the instance's memory: the one
// place the kit reads pybind11's instance layout.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The C++ record of the pybind11 instance `self` of T's class, or null while it holds
/// none (construction refused or not yet run). For an instance of T's registered class
/// itself this is the pointer pybind11's own conversion gives, without its lookup of T
/// by C++ type name. Reads the instance memory directly: the collector may visit an
/// object whose layout is still being allocated (a fresh Python subclass looks its bases
/// up in Python code then), so this never allocates, never raises and never runs Python
/// code. An object with several bound bases (or a holder too large to sit in the
/// instance) reports nothing.
template <class T>
T* instance_record(PyObject* self) {
  auto* instance = reinterpret_cast<pybind11::detail::instance*>(self);
  if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
  return static_cast<T*>(instance->simple_value_holder[0]);
}

}  // namespace tarvensim_python::binding_kit
