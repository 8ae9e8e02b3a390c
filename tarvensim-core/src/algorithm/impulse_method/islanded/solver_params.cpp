#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

#include <cstdlib>
#include <string_view>

namespace tarvensim_core::algorithm::impulse_method {

SolverBackend solver_backend_from_env() {
  const char* value = std::getenv("TARVENSIM_SOLVER_BACKEND");
  if (value == nullptr) return SolverBackend::Auto;
  const std::string_view text(value);
  if (text == "sparse") return SolverBackend::Sparse;
  if (text == "dense") return SolverBackend::Dense;
  return SolverBackend::Auto;
}

}  // namespace tarvensim_core::algorithm::impulse_method
