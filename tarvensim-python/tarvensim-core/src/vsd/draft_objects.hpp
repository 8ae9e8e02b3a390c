#pragma once

// The Python objects of the scene-descriptor classes and the conversions between
// them and native values. Each function is compiled once per class, in the group
// file of src/vsd/classes/ that holds the class; everything else only calls it.
//
//   record R              draft object (Draft<R>), one storage slot per field
//   plain enumeration E   binding_kit::EnumValue<E>
//   enumeration with data Wrap<E>, holding one native E

#include <string>

#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/enum_class.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace tarvensim_python::vsd {

namespace serde = velkora_scene_descriptor::serde;

/// The object of an enumeration with data.
template <class E>
struct Wrap {
  E value;
  binding_kit::BorrowFlag flag;
};

/// Creates the class of T in `vsd` (pybind11 adds it there as an attribute).
template <class T>
void create_class(pybind11::module_& vsd);

/// The submodule `tarvensim.vsd`: the one being filled, else the imported one.
pybind11::module_ vsd_module();
/// Names the submodule being filled (classes are created while it is not yet importable).
void set_vsd_module(pybind11::handle vsd);

/// The class object of T, created on first use.
template <class T>
pybind11::handle class_object();

/// The native record a draft of R converts to (type check, shared borrow, every slot
/// converted back). Errors carry no path.
template <serde::DeclaredRecord R>
R draft_to_native(pybind11::handle object);

/// A new draft object of R built from `native`.
template <serde::DeclaredRecord R>
pybind11::object draft_object(const R& native);

/// Whether `object` is an instance of T's class.
template <class T>
bool is_instance(pybind11::handle object) {
  return PyObject_IsInstance(object.ptr(), class_object<T>().ptr()) == 1;
}

/// A new object of the plain enumeration E.
template <serde::DeclaredUnitEnum E>
pybind11::object unit_enum_object(E value) {
  class_object<E>();
  return pybind11::cast(binding_kit::EnumValue<E>{static_cast<std::uint8_t>(value)});
}

/// A new wrapper object holding a copy of `value`.
template <serde::DeclaredVariantEnum E>
pybind11::object wrapper_object(const E& value) {
  class_object<E>();
  return pybind11::cast(Wrap<E>{value, {}});
}

}  // namespace tarvensim_python::vsd
