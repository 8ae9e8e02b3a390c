#pragma once

#include <span>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver {

/// A·x + b = 0 with A n × n; x is updated in place, one tolerance per row.
struct LinearEquations {
  MatrixView a;
  std::span<const float> b;
  std::span<float> x;
  std::span<const float> tolerance;
};

}  // namespace lin_eq_solver
