#pragma once

// The Python class `ReportFlags`: model-wide switches of the per-world contact
// reports, reached through `SceneModel.reports`.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

struct PyReportFlags {
  pybind11::object model;
};

/// Adds `ReportFlags` and `SceneModel.reports`.
void add_report_flags(pybind11::module_& module);

}  // namespace tarvensim_python::elements
