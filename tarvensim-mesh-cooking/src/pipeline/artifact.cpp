/*
 * Stores cooked collision geometry in flat lists of hulls and SDF octrees, with one instance
 * record per cooked result pointing into them by index. A caller inserts instances first, keeps
 * the returned ids, and then files those ids under a mesh usage. The reverse lookup walks usages,
 * then instances, to find which mesh a hull came from, so it finds only hulls whose instance has
 * been filed under some usage.
 */
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"

namespace tarvensim_mesh_cooking::pipeline::artifact {

std::expected<std::size_t, error::MeshCookingError> PreparedCollisionArtifacts::insert_convex_decomposition_instance(
    std::uint64_t mesh_id, std::vector<convex::ConvexHullData> new_hulls) {
  if (new_hulls.empty()) {
    return std::unexpected(error::InvalidCookedConvexHulls{mesh_id, PreparedConvexHullsError{}.message()});
  }
  // The new hulls take the half-open range [first, hulls.size()): with 3 hulls stored and 4 added,
  // the instance records 3 and 7.
  const std::size_t first = hulls.size();
  for (auto& hull : new_hulls) hulls.push_back(std::move(hull));
  instances.push_back(ConvexDecomposition{first, hulls.size()});
  return instances.size() - 1;
}

std::expected<std::size_t, error::MeshCookingError> PreparedCollisionArtifacts::insert_single_convex_instance(
    std::uint64_t, convex::ConvexHullData hull) {
  hulls.push_back(std::move(hull));
  instances.push_back(SingleConvex{hulls.size() - 1});
  return instances.size() - 1;
}

std::expected<std::size_t, error::MeshCookingError> PreparedCollisionArtifacts::insert_aabb_fallback_instance(
    std::uint64_t, convex::ConvexHullData hull) {
  hulls.push_back(std::move(hull));
  instances.push_back(AabbFallback{hulls.size() - 1});
  return instances.size() - 1;
}

std::size_t PreparedCollisionArtifacts::insert_sdf_instance(tarvensim_sdf_cooking::builder::SdfOctreeData octree) {
  sdf_octrees.push_back(std::move(octree));
  instances.push_back(Sdf{sdf_octrees.size() - 1});
  return instances.size() - 1;
}

void PreparedCollisionArtifacts::insert_name_instance_ids(key::MeshUsageKey usage,
                                                          std::vector<std::size_t> instance_ids) {
  // A second call with the same usage replaces the earlier id list instead of extending it.
  usage_instance_ids.insert_or_assign(std::move(usage), std::move(instance_ids));
}

namespace {

// An SDF instance refers to an octree and owns no hull, so it falls through to false.
bool holds_hull(const PreparedCollisionInstance& instance, std::size_t hull) {
  if (const auto* decomposition = std::get_if<ConvexDecomposition>(&instance))
    return decomposition->first_hull <= hull && hull < decomposition->end_hull;
  if (const auto* single = std::get_if<SingleConvex>(&instance)) return single->hull == hull;
  if (const auto* fallback = std::get_if<AabbFallback>(&instance)) return fallback->hull == hull;
  return false;
}

}  // namespace

// Hulls shared by several usages yield the mesh of the first matching usage in iteration order.
std::optional<std::string> PreparedCollisionArtifacts::mesh_of_hull(std::size_t hull) const {
  for (const auto& [usage, instance_ids] : usage_instance_ids) {
    for (std::size_t id : instance_ids) {
      if (id < instances.size() && holds_hull(instances[id], hull)) return usage.mesh;
    }
  }
  return std::nullopt;
}

}  // namespace tarvensim_mesh_cooking::pipeline::artifact
