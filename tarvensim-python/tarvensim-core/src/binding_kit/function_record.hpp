#pragma once

// The kit's own record of every function it binds, kept at binding time (see
// recorded_class.hpp): for each overload, in definition order, what its parameters
// are and the typed signature pybind11 composed for it. The refusals of calls whose
// arguments do not fit (arity_messages.hpp) and the type-stub generator
// (stub_records.hpp) read it; nothing reads pybind11's own records.

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// One overload's parameters, as pybind11 counts them: `self` is parameter 0 of a
/// method.
struct OverloadRecord {
  /// The names from `py::arg`, `self` first for a method; empty when the function was
  /// bound without any (pybind11 then names them `self`, `arg0`, `arg1`, ...).
  std::vector<std::string> names;
  /// Whether parameter i has a default (`py::arg(...) = value`), for each name.
  std::vector<bool> defaults;
  std::uint16_t nargs = 0;
  /// Parameters that may be given by position, and those that must be.
  std::uint16_t nargs_pos = 0;
  std::uint16_t nargs_pos_only = 0;
  bool has_args = false;
  bool has_kwargs = false;
  bool is_method = false;
  /// pybind11's typed signature: "(self: tarvensim.SceneModel, data: handle) -> None".
  std::string signature;
};

/// One bound function: the pybind11 function object and its overloads. A record lives
/// as long as the process, as the function it describes does.
struct FunctionRecord {
  /// The class or module the function was defined in, or None for a free-standing
  /// function (a property's accessor).
  pybind11::object scope;
  std::string name;
  /// The function pybind11 made (not an instance method around it).
  pybind11::object function;
  std::vector<OverloadRecord> overloads;
  /// The function that answers calls in Python's words, once made.
  pybind11::object python_words;
};

/// Adds `overload` to the record of `function` (a pybind11 function, or an instance or
/// static method around one), making the record on its first overload.
void record_overload(pybind11::handle function, pybind11::handle scope, const char* name, OverloadRecord overload);

/// The record of a pybind11 function the kit recorded, or of the function made from it
/// that answers calls in Python's words; null for any other object.
FunctionRecord* record_of_function(pybind11::handle function);

/// The function inside a class attribute (an instance or static method), or the
/// attribute itself.
pybind11::handle function_inside(pybind11::handle attribute);

/// The attribute `name` of `scope` (a class or a module) as its own dictionary holds it
/// (an instance or static method, not the function a lookup through a class gives), or
/// null.
pybind11::handle own_attribute(pybind11::handle scope, const char* name);

/// Every record, in the order of the functions' first overloads.
std::vector<FunctionRecord*> function_records();

/// Keeps `function` as the one that answers calls of `record`'s in Python's words, so
/// that `record_of_function` finds the record from it too.
void set_python_words(FunctionRecord& record, pybind11::object function);

}  // namespace tarvensim_python::binding_kit
