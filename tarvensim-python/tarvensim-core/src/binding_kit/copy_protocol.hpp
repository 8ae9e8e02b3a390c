#pragma once

// The copy protocol on the module's classes: their instances own C++ state that no
// pickle can rebuild, so every pickle protocol, copy.copy and copy.deepcopy refuse
// them as Python refuses an object it cannot pickle.
//
// For protocols 0 and 1 Python's default `__reduce_ex__` (copyreg._reduce_ex) would
// call the nearest base class with a `__new__` of its own on the instance: pybind11's
// common base (which refuses, see unmade_values.hpp). Each class answers `__reduce__`
// and `__reduce_ex__` itself.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Makes every pybind11 class of `module` and its submodules, as they are when called,
/// raise TypeError "cannot pickle 'tarvensim.SceneData' object" from `__reduce__` and
/// `__reduce_ex__`.
void refuse_copy_protocol(pybind11::module_& module);

/// The same `__reduce__` and `__reduce_ex__` for one class, made after the module's.
void refuse_copy_protocol_of(pybind11::handle cls);

}  // namespace tarvensim_python::binding_kit
