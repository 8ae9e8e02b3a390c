#pragma once

// Dumping one island solve: `prepare_solver_dump` before the solver iterates,
// `finish_solver_dump` after it. Nothing here changes a solve: the data are
// copied, and every failure ends in a message on the standard error stream.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_options.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dump/solver_dump.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

/// A selected solve's file and document, all owned copies; empty when the solve
/// is not dumped.
struct PendingDump {
  std::filesystem::path path;
  SolverDump document;
};

/// Takes the next sequence number (also when dumping is off), reads the
/// configuration on the first call of the process and, when the solve is
/// selected, copies its inputs. `v` is the velocity before the solve.
std::optional<PendingDump> prepare_solver_dump(std::string_view backend, const common::SolverOptions& options,
                                               std::span<const float> v_free, std::span<const float> v,
                                               const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_h,
                                               const constraint::EqualityConstraintsView& eq,
                                               const constraint::UnilateralConstraintsView& uni,
                                               std::span<const float> lambda, std::span<const float> eq_lambda,
                                               float dt);

/// Writes the file of a pending dump with the solve's results: creates its
/// directory, writes a temporary file beside it and renames it into place (an
/// existing file or symbolic link at the path is replaced, never written through).
void finish_solver_dump(std::optional<PendingDump> pending, std::span<const float> velocity,
                        std::span<const float> lambda, std::span<const float> eq_lambda,
                        const IslandSolveResult& result);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
