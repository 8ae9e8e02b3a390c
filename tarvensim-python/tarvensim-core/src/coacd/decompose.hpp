#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::coacd {

/// Registers the submodule `coacd` of `parent`: the exception type `DecomposeError`
/// (a ValueError) and the function `decompose` over the offline decomposition.
void add_coacd_submodule(pybind11::module_& parent);

}  // namespace tarvensim_python::coacd
