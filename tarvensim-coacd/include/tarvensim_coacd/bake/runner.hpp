#pragma once

#include <expected>
#include <filesystem>

#include "tarvensim_coacd/bake/report.hpp"

namespace tarvensim_coacd::bake {

/// Decomposes every mesh of the mesh file `path`, or of every OBJ and STL file below the
/// directory `path` (in path order), and writes one part file per source file (nothing
/// in a dry run). Problems of one file or mesh go into its report; only a bad `output`,
/// or an explicit output file for a directory input, ends the call.
std::expected<DecomposeReport, DecomposeError> decompose_path(const std::filesystem::path& path,
                                                              const DecomposeOptions& options);

}  // namespace tarvensim_coacd::bake
