#pragma once

// Lets a bound class take part in Python's cycle collection.
//
// A bound object that holds Python objects can end up in a reference cycle (a
// render app holding a callback that holds the app). Reference counting alone
// never frees such a cycle, and the collector only sees objects whose type has
// Py_TPFLAGS_HAVE_GC with a tp_traverse naming the Python objects the instance
// holds and a tp_clear dropping them. The helpers here install both, so such a
// cycle is freed by the next collection.
//
// Use, on a record whose Python objects are plain `py::object` members:
//   binding_kit::class_<PyLink> cls(module, "Link", doc, binding_kit::gc_members<&PyLink::model>());
// or, on a record holding containers of objects, give it
//   template <class F> void for_each_object(F&& f);   // f(py::object&) once per held object
// and write
//   binding_kit::class_<PySceneModel> cls(module, "SceneModel", doc, binding_kit::gc_support<PySceneModel>());
// A C++ subclass bound with its base inherits the base's slots.

#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "binding_kit/instance_record.hpp"
#include "binding_kit/recorded_class.hpp"

namespace tarvensim_python::binding_kit {

namespace gc_detail {

/// pybind11's deallocation of its instances: that of its common base, under which every
/// class it makes lies.
inline void pybind11_dealloc(PyObject* self) {
  PyTypeObject* base = Py_TYPE(self);
  while (base->tp_base != nullptr && base->tp_base != &PyBaseObject_Type) base = base->tp_base;
  base->tp_dealloc(self);
}

template <class T, class ForEach>
pybind11::custom_type_setup make_setup(void (*more)(PyHeapTypeObject*) = nullptr) {
  return pybind11::custom_type_setup([more](PyHeapTypeObject* heap_type) {
    if (more != nullptr) more(heap_type);
    PyTypeObject* type = &heap_type->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) -> int {
      // Instances of a heap type hold a reference to their type.
      Py_VISIT(Py_TYPE(self));
      T* record = instance_record<T>(self);
      if (record == nullptr) return 0;
      int result = 0;
      ForEach::apply(*record, [&](pybind11::object& object) {
        if (result == 0 && object) result = visit(object.ptr(), arg);
      });
      return result;
    };
    type->tp_clear = [](PyObject* self) -> int {
      T* record = instance_record<T>(self);
      if (record == nullptr) return 0;
      // Each slot holds None before its old object is released, since releasing
      // may run code that looks at this record again.
      ForEach::apply(*record, [](pybind11::object& object) {
        pybind11::object released = std::exchange(object, pybind11::none());
      });
      return 0;
    };
    // The collector must not visit the object while its record is being destroyed.
    type->tp_dealloc = [](PyObject* self) {
      PyObject_GC_UnTrack(self);
      pybind11_dealloc(self);
    };
  });
}

template <class T>
struct ByMethod {
  template <class F>
  static void apply(T& record, F&& f) {
    record.for_each_object(std::forward<F>(f));
  }
};

template <class T, auto... Members>
struct ByMembers {
  template <class F>
  static void apply(T& record, F&& f) {
    (f(record.*Members), ...);
  }
};

template <class Member>
struct MemberClass;

template <class T>
struct MemberClass<pybind11::object T::*> {
  using type = T;
};

}  // namespace gc_detail

/// The type setup for `binding_kit::class_<T>` when T lists its Python objects through
/// `template <class F> void for_each_object(F&& f)`.
template <class T>
pybind11::custom_type_setup gc_support() {
  return gc_detail::make_setup<T, gc_detail::ByMethod<T>>();
}

/// The same, running `more` first on the type being made (to set further slots).
template <class T>
pybind11::custom_type_setup gc_support(void (*more)(PyHeapTypeObject*)) {
  return gc_detail::make_setup<T, gc_detail::ByMethod<T>>(more);
}

/// The type setup for `binding_kit::class_<T>` when T's Python objects are the `py::object`
/// members `Members` (all of the same class T), e.g. gc_members<&PyBody::model, &PyBody::floatingbase>().
template <auto First, auto... Rest>
pybind11::custom_type_setup gc_members() {
  using T = typename gc_detail::MemberClass<decltype(First)>::type;
  static_assert((std::is_same_v<decltype(Rest), pybind11::object T::*> && ...),
                "every member is a py::object of the same class");
  return gc_detail::make_setup<T, gc_detail::ByMembers<T, First, Rest...>>();
}

}  // namespace tarvensim_python::binding_kit
