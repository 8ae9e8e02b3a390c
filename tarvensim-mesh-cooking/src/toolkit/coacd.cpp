/*
 * Prepares a canonical mesh for convex decomposition and turns the outcome into hull data. The
 * input is copied and, if asked, scaled; a large input is announced in the log; the outcome is
 * then accepted or rejected as a whole. Each rejection logs one warning and returns an empty
 * optional, which tells the caller to use a simpler shape, so a partial list of hulls is never
 * returned.
 */
#include "tarvensim_mesh_cooking/toolkit/coacd.hpp"

#include <utility>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_mesh_cooking::toolkit::coacd {
namespace {

constexpr std::string_view kTarget = "tarvensim_mesh_cooking::toolkit::coacd";

using tarven_utils::text::debug;

}  // namespace

MeshData decomposition_input(const CanonicalMesh& mesh, const std::optional<Eigen::Vector3f>& scale) {
  MeshData data;
  data.name = mesh.name;
  data.vertices = mesh.vertices;
  data.triangles = mesh.triangles;
  data.normal = mesh.normal;
  data.texcoord = mesh.texcoord;
  data.tangents = mesh.tangents;
  if (!scale) return data;
  velkora_scene_descriptor::mesh::MeshTransform transform;
  transform.scale = *scale;
  return data.transform(transform);
}

void announce_large_input(std::string_view source_name, const MeshData& input) {
  // The threshold is inclusive: a mesh with exactly kLargeInputVertexCount vertices is announced.
  // The function only logs and does not stop the work.
  if (input.vertices.size() < kLargeInputVertexCount) return;
  TARVEN_LOG_WARN(kTarget,
                  "CoACD decomposition input for mesh asset {} submesh {} has {} vertices; this may take a while, "
                  "please wait",
                  debug(source_name), debug(input.name), input.vertices.size());
}

std::optional<std::vector<ConvexHullData>> hulls_within_budget(
    std::uint64_t mesh_id, std::string_view submesh, std::string_view source_name,
    const std::expected<DecomposeResult, CoACDError>& decomposed, std::size_t budget) {
  // The error case must be handled first, because the parts below may be read only when the
  // expected holds a value.
  if (!decomposed) {
    TARVEN_LOG_WARN(kTarget, "CoACD decomposition failed for mesh asset {} submesh {} (mesh id {}): {}",
                    debug(source_name), debug(submesh), mesh_id, decomposed.error().message());
    return std::nullopt;
  }
  const std::vector<ConvexMeshPart>& parts = decomposed->parts;
  if (parts.empty()) {
    TARVEN_LOG_WARN(kTarget, "CoACD decomposition returned no convex parts for mesh asset {} submesh {}",
                    debug(source_name), debug(submesh));
    return std::nullopt;
  }
  // A count equal to the budget is accepted: with a budget of 64, 64 parts pass and 65 are
  // rejected. The list is not cut down to fit, since dropping parts would leave gaps in the shape.
  if (parts.size() > budget) {
    TARVEN_LOG_WARN(kTarget,
                    "CoACD decomposition for mesh asset {} submesh {} produced {} parts, exceeding runtime budget {}; "
                    "using single-convex fallback",
                    debug(source_name), debug(submesh), parts.size(), budget);
    return std::nullopt;
  }
  std::vector<ConvexHullData> hulls;
  hulls.reserve(parts.size());
  for (const ConvexMeshPart& part : parts) {
    auto hull = coacd_part_to_hull_data(part);
    // One part that cannot be converted discards the hulls already built for this mesh.
    if (!hull) {
      TARVEN_LOG_WARN(kTarget, "CoACD output for mesh asset {} submesh {} cannot be converted: {}", debug(source_name),
                      debug(submesh), hull.error());
      return std::nullopt;
    }
    hulls.push_back(std::move(*hull));
  }
  return hulls;
}

// Narrows the coordinates to float and lets ConvexHullData::create judge the result; its error
// comes back as plain text for the caller's warning.
std::expected<ConvexHullData, std::string> coacd_part_to_hull_data(const ConvexMeshPart& part) {
  std::vector<Eigen::Vector3f> vertices;
  vertices.reserve(part.vertices.size());
  // A coordinate beyond single precision becomes infinite here and fails the hull check.
  for (const auto& v : part.vertices) {
    vertices.emplace_back(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  }
  std::vector<convex::Triangle> triangles(part.triangles.begin(), part.triangles.end());
  auto hull = ConvexHullData::create(std::move(vertices), std::move(triangles));
  if (!hull) return std::unexpected(hull.error().message());
  return std::move(*hull);
}

}  // namespace tarvensim_mesh_cooking::toolkit::coacd
