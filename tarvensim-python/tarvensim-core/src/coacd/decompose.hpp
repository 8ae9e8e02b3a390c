#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::coacd {

inline constexpr const char* kCoacdDoc = "Convex decomposition of mesh files.";

/// Fills the submodule `coacd`: the function `decompose` over the offline
/// decomposition, then its report classes.
void fill_coacd(pybind11::module_& coacd);

}  // namespace tarvensim_python::coacd
