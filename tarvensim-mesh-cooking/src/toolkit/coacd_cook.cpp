/*
 * Runs the whole decomposition of one mesh: scaled input, size warning, decomposition, then the
 * budget check. The warning is issued before the slow call so that it can be seen while that call
 * runs. The budget is applied only to the finished result, so a budget of 0 still costs a full
 * decomposition.
 */
#include "tarvensim_coacd/decompose.hpp"
#include "tarvensim_mesh_cooking/toolkit/coacd.hpp"

namespace tarvensim_mesh_cooking::toolkit::coacd {

std::optional<std::vector<ConvexHullData>> cook_convex_decomposition(std::uint64_t mesh_id, const CanonicalMesh& mesh,
                                                                     const std::optional<Eigen::Vector3f>& scale,
                                                                     std::string_view source_name,
                                                                     const CoACDConfig& config, std::size_t budget) {
  const MeshData input = decomposition_input(mesh, scale);
  announce_large_input(source_name, input);
  return hulls_within_budget(mesh_id, mesh.name, source_name, tarvensim_coacd::decompose_convex(input, config), budget);
}

}  // namespace tarvensim_mesh_cooking::toolkit::coacd
