#pragma once

#include <cstdint>
#include <string_view>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// How an island's constraint rows are iterated.
enum class SolverType : std::uint8_t {
  /// Projected Gauss–Seidel, relaxation 1.
  PGS = 0,
  /// Projected Gauss–Seidel relaxed per row: 0.5 on rows without friction
  /// metadata, 1 on friction rows.
  PVSOR = 1,
  /// Projected successive over-relaxation with the options' `relaxation`.
  PSOR = 2,
  /// Primal Newton method; friction rows bounded by ±μ·λₙ with λₙ settled by repeated solves.
  Newton = 3,
};

/// "PGS", "PVSOR", "PSOR" or "Newton".
std::string_view display(SolverType type);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
