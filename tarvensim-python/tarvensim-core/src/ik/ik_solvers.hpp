#pragma once

// The records behind the Python classes `DlsSolver` and `GaussNewtonSolver`: an
// immutable, checked set of solver settings.

#include <pybind11/pybind11.h>

#include "tarvensim_ik/damped_least_squares.hpp"
#include "tarvensim_ik/gauss_newton.hpp"

namespace tarvensim_python::ik {

struct PyDlsSolver {
  tarvensim_ik::damped_least_squares::DlsConfig config;
};

struct PyGaussNewtonSolver {
  tarvensim_ik::gauss_newton::GaussNewtonConfig config;
};

/// Adds the classes `GaussNewtonSolver` and `DlsSolver`, in this order.
void add_ik_solvers(pybind11::module_& module);

}  // namespace tarvensim_python::ik
