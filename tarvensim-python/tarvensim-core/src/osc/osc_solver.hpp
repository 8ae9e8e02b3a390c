#pragma once

// The record behind the Python class `OscSolver`: one operational-space controller
// with its gains.

#include <pybind11/pybind11.h>

#include "tarvensim_osc/solver.hpp"

namespace tarvensim_python::osc {

struct PyOscSolver {
  tarvensim_osc::solver::OscSolver solver;
};

/// Adds the class `OscSolver` to `module`.
void add_osc_solver(pybind11::module_& module);

}  // namespace tarvensim_python::osc
