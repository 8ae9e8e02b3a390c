#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace tarvensim_core::algorithm::impulse_method {

namespace {

/// The backend of the calling thread's innermost live scope.
thread_local std::optional<SolverBackend> scoped_backend;

}  // namespace

SolverBackend solver_backend_from_env() {
  const char* value = std::getenv("TARVENSIM_SOLVER_BACKEND");
  if (value == nullptr) return SolverBackend::Auto;
  const std::string_view text(value);
  if (text == "sparse") return SolverBackend::Sparse;
  if (text == "dense") return SolverBackend::Dense;
  return SolverBackend::Auto;
}

SolverBackend current_solver_backend() { return scoped_backend ? *scoped_backend : solver_backend_from_env(); }

SolverBackendScope::SolverBackendScope() : previous_(scoped_backend) { scoped_backend = solver_backend_from_env(); }

SolverBackendScope::~SolverBackendScope() { scoped_backend = previous_; }

}  // namespace tarvensim_core::algorithm::impulse_method
