#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::bake {

/// Adds the environment-light bake entry points `_run_gs_ibl_baker(args)` and
/// `_bake_ibl_map(input_path, output_path, sample_count=1024)`, in that order. Both run
/// the whole bake with the interpreter lock released.
void add_bake_functions(pybind11::module_& module);

}  // namespace tarvensim_python::bake
