#pragma once

// Which island solves are dumped, and where: read once per process from the
// environment.
//
//   TARVENSIM_SOLVER_DUMP_DIR        directory of the files; unset: no dumps
//   TARVENSIM_SOLVER_DUMP_SCENE      "scene" text; unset or not UTF-8: "unknown"
//   TARVENSIM_SOLVER_DUMP_LIMIT      only sequence numbers below it
//   TARVENSIM_SOLVER_DUMP_SEQUENCES  only these sequence numbers (comma-separated)
//   TARVENSIM_SOLVER_DUMP_SOLVERS    only these solver types (comma-separated, any case)

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_type.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

struct DumpConfig {
  /// Set exactly when dumping is on.
  std::optional<std::filesystem::path> dir;
  std::string scene = "unknown";
  std::optional<std::uint64_t> limit;
  std::optional<std::vector<std::uint64_t>> sequences;
  std::optional<std::vector<std::string>> solvers;

  /// The configuration the variables give now (unset variables: `nullptr`).
  static DumpConfig from_variables(const char* dir, const char* scene, const char* limit, const char* sequences,
                                   const char* solvers);

  /// Whether the solve with this sequence number and solver type is dumped.
  bool selects(std::uint64_t sequence, common::SolverType type) const;
};

/// The whole text as an unsigned 64-bit decimal: digits with an optional leading
/// "+", nothing else, no overflow.
std::optional<std::uint64_t> parse_dump_number(std::string_view text);

/// dir / "solver_dump_<sequence, at least 6 digits>_<backend>.json"
std::filesystem::path dump_file_path(const std::filesystem::path& dir, std::uint64_t sequence,
                                     std::string_view backend);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
