#pragma once

// Every cooked piece of one compile: flat hull and SDF octree lists, one instance per
// cooked request saying which hulls or which octree make it up, and the instances of
// each mesh usage.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvensim_mesh_cooking/convex.hpp"
#include "tarvensim_mesh_cooking/pipeline/error.hpp"
#include "tarvensim_mesh_cooking/pipeline/key.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_octree_data.hpp"

namespace tarvensim_mesh_cooking::pipeline::artifact {

/// Hulls [first_hull, end_hull), at least one.
struct ConvexDecomposition {
  std::size_t first_hull = 0;
  std::size_t end_hull = 0;
  friend bool operator==(const ConvexDecomposition&, const ConvexDecomposition&) = default;
};
struct SingleConvex {
  std::size_t hull = 0;
  friend bool operator==(const SingleConvex&, const SingleConvex&) = default;
};
/// The padded bounding-box hull that stands in for a mesh whose hull failed.
struct AabbFallback {
  std::size_t hull = 0;
  friend bool operator==(const AabbFallback&, const AabbFallback&) = default;
};
/// One signed-distance-field octree.
struct Sdf {
  std::size_t sdf_octree = 0;
  friend bool operator==(const Sdf&, const Sdf&) = default;
};
using PreparedCollisionInstance = std::variant<ConvexDecomposition, SingleConvex, AabbFallback, Sdf>;

/// The only insertion failure: an empty hull range.
struct PreparedConvexHullsError {
  std::string message() const { return "prepared hull range must contain at least one convex hull"; }
};

struct PreparedCollisionArtifacts {
  std::vector<convex::ConvexHullData> hulls;
  std::vector<tarvensim_sdf_cooking::builder::SdfOctreeData> sdf_octrees;
  /// An instance id is an index into this list.
  std::vector<PreparedCollisionInstance> instances;
  /// One instance id per submesh of the usage's source, in registration order.
  std::map<key::MeshUsageKey, std::vector<std::size_t>> usage_instance_ids;

  /// Files the hulls of one decomposition; an empty list fails with
  /// `InvalidCookedConvexHulls` for `mesh_id` and changes nothing.
  std::expected<std::size_t, error::MeshCookingError> insert_convex_decomposition_instance(
      std::uint64_t mesh_id, std::vector<convex::ConvexHullData> hulls);
  std::expected<std::size_t, error::MeshCookingError> insert_single_convex_instance(std::uint64_t mesh_id,
                                                                                    convex::ConvexHullData hull);
  std::expected<std::size_t, error::MeshCookingError> insert_aabb_fallback_instance(std::uint64_t mesh_id,
                                                                                    convex::ConvexHullData hull);
  std::size_t insert_sdf_instance(tarvensim_sdf_cooking::builder::SdfOctreeData octree);
  /// Stores the list under the key, replacing a previous one.
  void insert_name_instance_ids(key::MeshUsageKey usage, std::vector<std::size_t> instance_ids);

  /// The name of the mesh whose cooked instance holds hull `hull`; none for a hull no
  /// usage lists.
  std::optional<std::string> mesh_of_hull(std::size_t hull) const;
};

}  // namespace tarvensim_mesh_cooking::pipeline::artifact
