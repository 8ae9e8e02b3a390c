#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_type.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// Which island backend runs: chosen by island size, or forced.
enum class SolverBackend : std::uint8_t { Auto = 0, Sparse = 1, Dense = 2 };

/// The backend TARVENSIM_SOLVER_BACKEND asks for, read on every call: exactly
/// "sparse" or "dense" (case-sensitive) forces that backend; anything else,
/// including an unset variable, is `Auto`.
SolverBackend solver_backend_from_env();

/// The backend of a solve on the calling thread: the one the thread's innermost
/// live `SolverBackendScope` read, else `solver_backend_from_env()` read now.
SolverBackend current_solver_backend();

/// Reads TARVENSIM_SOLVER_BACKEND once for a run of steps on the calling thread:
/// while the scope lives, `current_solver_backend()` on this thread returns what
/// was read when it opened (a change of the variable meanwhile is seen by the next
/// scope). Scopes nest; closing one restores the one before. Stays on its thread.
class SolverBackendScope {
public:
  SolverBackendScope();
  ~SolverBackendScope();
  SolverBackendScope(const SolverBackendScope&) = delete;
  SolverBackendScope& operator=(const SolverBackendScope&) = delete;

private:
  std::optional<SolverBackend> previous_;
};

/// The settings of one constraint solve, copied from the model's options.
struct SolverParams {
  std::uint64_t max_iterations = 0;
  float relaxation = 1.0f;
  float tolerance = 0.0f;
  solver::common::SolverType solver_type = solver::common::SolverType::PGS;
  /// The option bytes that follow the solver type in the options; carried to every
  /// island unchanged and read by no Gauss–Seidel backend.
  std::array<std::uint8_t, 7> options{};
  /// Step length.
  float dt = 0.0f;
  SolverBackend backend = SolverBackend::Auto;
};

}  // namespace tarvensim_core::algorithm::impulse_method
