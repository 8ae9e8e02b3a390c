#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::viewer {

inline constexpr const char* kViewerDoc = "The interactive viewer: a window that simulates and shows one model.";

/// Fills `tarvensim.viewer`: `launch`, then `ViewerError`, `ViewerLaunchError` and
/// `ViewerInvalidArgumentError`.
void fill_viewer(pybind11::module_& module);

}  // namespace tarvensim_python::viewer
