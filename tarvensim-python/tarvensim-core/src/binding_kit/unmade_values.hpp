#pragma once

// An instance whose C++ value was never made converts to no C++ reference.
//
// `Class.__new__(Class)` gives an instance without a value (its `__init__` makes one),
// and an instance whose `__init__` failed stays so. pybind11's conversion of such an
// instance allocates the value's memory uninitialised and hands it on, for the
// placement-new constructors of its old style; a method or property would then read
// that memory. So `__new__` of the module's classes keeps each instance it makes as
// unmade, until a constructor the kit recorded succeeds on it or it dies (a weak
// reference's callback says so), and every conversion the kit makes refuses an unmade
// instance before pybind11 sees it: the function answering in Python's words (each
// argument, `self` included), direct methods and `instance_or_null`. Instances made in
// C++ and handed out are never unmade. While no unmade instance lives, the usual case,
// a call pays one comparison.
//
// pybind11's common base, whose constructor throws a C++ exception out of Python (an
// abort) for a class that is not registered, refuses construction in Python's words, and
// a class statement cannot derive from it: such a class would have no C++ value.

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

namespace unmade {

/// How many unmade instances live.
extern std::size_t live_count;

/// Whether `object` is one of them.
bool is_kept(PyObject* object);

}  // namespace unmade

/// Whether `object` is an instance of the module's classes whose value no constructor
/// made.
inline bool is_unmade(PyObject* object) { return unmade::live_count != 0 && unmade::is_kept(object); }

/// Whether any unmade instance lives.
inline bool any_unmade() { return unmade::live_count != 0; }

/// Forgets `instance` as unmade: a constructor made its value.
void mark_made(PyObject* instance);

/// Makes `__new__` of every pybind11 class keep the instances of `module`'s classes (and
/// of its submodules', as they are when called, and of classes derived from them in
/// Python) as unmade, and pybind11's common base refuse construction ("cannot create
/// 'pybind11_object' instances") and derivation ("type 'pybind11_object' is not an
/// acceptable base type").
void keep_unmade_values(pybind11::module_& module);

/// The same for `cls`, one of the module's classes made after the others.
void keep_unmade_values_of(pybind11::handle cls);

}  // namespace tarvensim_python::binding_kit
