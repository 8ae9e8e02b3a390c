#pragma once

#include <expected>

#include "tarvensim_coacd/config_check.hpp"
#include "tarvensim_coacd/convex_mesh_part.hpp"
#include "tarvensim_coacd/error.hpp"
#include "tarvensim_coacd/mesh_input.hpp"

namespace tarvensim_coacd {

/// Decomposes the vertices and triangles of `mesh` (prepare_mesh_input) with `config`
/// (coacd_decompose) and returns owned parts. Any thread may call it; the native runs
/// of the process take turns.
std::expected<DecomposeResult, CoACDError> decompose_convex(const MeshData& mesh, const CoACDConfig& config);

}  // namespace tarvensim_coacd
