#pragma once

// Cooking a mesh into several convex parts with the decomposition library. It never
// fails: every problem is logged as a warning and answered with no result, and the
// caller then cooks the mesh as one convex hull instead.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_coacd/convex_mesh_part.hpp"
#include "tarvensim_coacd/error.hpp"
#include "tarvensim_mesh_cooking/convex.hpp"
#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"
#include "velkora_scene_descriptor/coacd.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_mesh_cooking::toolkit::coacd {

using canonicalize::CanonicalMesh;
using convex::ConvexHullData;
using tarvensim_coacd::CoACDError;
using tarvensim_coacd::ConvexMeshPart;
using tarvensim_coacd::DecomposeResult;
using velkora_scene_descriptor::coacd::CoACDConfig;
using velkora_scene_descriptor::mesh::MeshData;

/// Inputs with this many vertices or more are announced before the (slow) call.
inline constexpr std::size_t kLargeInputVertexCount = 100'000;

/// One hull per part in the library's order, or nothing (after a warning) when the
/// decomposition fails, yields no part, yields more than `budget` parts or a part is no
/// valid hull. `source_name` and the mesh's name (its submesh) are quoted in messages.
std::optional<std::vector<ConvexHullData>> cook_convex_decomposition(std::uint64_t mesh_id, const CanonicalMesh& mesh,
                                                                     const std::optional<Eigen::Vector3f>& scale,
                                                                     std::string_view source_name,
                                                                     const CoACDConfig& config, std::size_t budget);

/// The mesh as the decomposition reads it, scaled component-wise (unchanged without a
/// scale).
MeshData decomposition_input(const CanonicalMesh& mesh, const std::optional<Eigen::Vector3f>& scale);

/// Warns that a decomposition of `input` may take a while when it has
/// kLargeInputVertexCount vertices or more.
void announce_large_input(std::string_view source_name, const MeshData& input);

/// The hulls of a finished decomposition (or nothing, after the warning of the
/// failure, the empty result, the exceeded budget or the first unconvertible part).
std::optional<std::vector<ConvexHullData>> hulls_within_budget(
    std::uint64_t mesh_id, std::string_view submesh, std::string_view source_name,
    const std::expected<DecomposeResult, CoACDError>& decomposed, std::size_t budget);

/// The part narrowed to single precision (round to nearest) as a checked hull; the
/// error is the hull check's message.
std::expected<ConvexHullData, std::string> coacd_part_to_hull_data(const ConvexMeshPart& part);

}  // namespace tarvensim_mesh_cooking::toolkit::coacd
