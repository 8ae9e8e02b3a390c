#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "tarvensim_coacd/config_check.hpp"
#include "tarvensim_coacd/convex_mesh_part.hpp"
#include "tarvensim_coacd/mesh_input.hpp"

namespace tarvensim_coacd::bake {

/// The settings of every offline decomposition: the defaults with the given threshold
/// and part limit.
CoACDConfig bake_config(double threshold, std::int32_t max_convex_hull);

/// decompose_convex; its error becomes "CoACD decomposition failed: {}", a result
/// without parts "CoACD produced no convex parts".
std::expected<DecomposeResult, std::string> decompose_mesh_data(const MeshData& mesh, const CoACDConfig& config);

}  // namespace tarvensim_coacd::bake
