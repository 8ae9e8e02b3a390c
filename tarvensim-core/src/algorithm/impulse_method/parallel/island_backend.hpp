#pragma once

#include <cstdint>

#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// Under `Auto`, Gauss–Seidel islands with more rows than this go sparse.
inline constexpr std::uint64_t kMaxDenseRows = 64;

/// Whether a Gauss–Seidel island (any solver type but Newton) of `rows` rows goes to the
/// dense backend.
inline bool gauss_seidel_goes_dense(SolverBackend backend, std::uint64_t rows) {
  return backend == SolverBackend::Dense || (backend == SolverBackend::Auto && rows <= kMaxDenseRows);
}

}  // namespace tarvensim_core::algorithm::impulse_method
