#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::launcher {

/// Adds `_run_with_render_main_thread(script_path, args)` to `module`.
void register_launcher_functions(pybind11::module_& module);

}  // namespace tarvensim_python::launcher
