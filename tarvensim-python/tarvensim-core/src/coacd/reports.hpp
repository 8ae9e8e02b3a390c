#pragma once

// The report classes of `tarvensim.coacd`: `DecomposeReport`, `FileReport` and
// `MeshReport`, read-only mirrors of the offline decomposition's reports.

#include <pybind11/pybind11.h>

#include "tarvensim_coacd/bake/runner.hpp"

namespace tarvensim_python::coacd {

/// Adds the three classes, in that order.
void add_report_classes(pybind11::module_& module);

/// A new `DecomposeReport` with its file and mesh reports, in the runner's order.
pybind11::object decompose_report(const tarvensim_coacd::bake::DecomposeReport& report);

}  // namespace tarvensim_python::coacd
