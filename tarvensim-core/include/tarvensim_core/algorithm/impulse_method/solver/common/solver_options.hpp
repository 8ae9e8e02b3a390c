#pragma once

#include <array>
#include <cstdint>

#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_type.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The solver settings an island backend reads.
struct SolverOptions {
  std::uint64_t max_iterations = 0;
  float relaxation = 1.0f;
  float tolerance = 0.0f;
  SolverType solver_type = SolverType::PGS;
  /// Carried unchanged; no Gauss–Seidel backend reads them.
  std::array<std::uint8_t, 7> options{};
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
