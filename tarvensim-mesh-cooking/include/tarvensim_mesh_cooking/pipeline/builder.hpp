#pragma once

// Mesh cooking of one compile: canonicalise and register every submesh of every mesh
// asset, then cook what the scene's collidable geoms need, each distinct (canonical
// mesh, effective scale, policy) once.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tarvensim_mesh_cooking/convex.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"
#include "tarvensim_mesh_cooking/pipeline/error.hpp"
#include "tarvensim_mesh_cooking/pipeline/key.hpp"
#include "tarvensim_mesh_cooking/pipeline/request.hpp"
#include "tarvensim_mesh_cooking/pipeline/source.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_octree_data.hpp"
#include "velkora_scene_descriptor/coacd.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/mesh/asset_path.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace tarvensim_mesh_cooking::pipeline {

using velkora_scene_descriptor::mesh::AssetPath;
using velkora_scene_descriptor::mesh::MeshCollisionCookPolicy;
using velkora_scene_descriptor::mesh::MeshData;
using velkora_scene_descriptor::mesh::MeshTransform;

/// The source's path with its in-file item replaced by `submesh`.
AssetPath canonical_path(const AssetPath& source, const std::string& submesh);

/// What a mesh asset registers each of its submeshes with.
struct MeshSourceConfig {
  MeshTransform transform;
  MeshCollisionCookPolicy collision_cooking = MeshCollisionCookPolicy::Default;
};

/// One cooked request, before filing.
namespace cooked {
struct ConvexDecomposition {
  /// At least one.
  std::vector<convex::ConvexHullData> hulls;
};
struct SingleConvex {
  convex::ConvexHullData hull;
};
struct AabbFallback {
  convex::ConvexHullData hull;
};
struct Sdf {
  tarvensim_sdf_cooking::builder::SdfOctreeData octree;
};
}  // namespace cooked
using CookedMeshArtifact = std::variant<cooked::ConvexDecomposition, cooked::SingleConvex, cooked::AabbFallback,
                                        cooked::Sdf>;

/// Cooks one request by its policy: `Default` gives the mesh's single hull or its
/// padded-box hull (`SingleConvexFallbackFailed` when even that fails);
/// `ConvexDecomposition` the parts of a decomposition with `config` when it succeeds
/// within `parts_budget` parts, else exactly what `Default` gives; `Sdf` an SDF octree
/// (`SdfOctreeFailed` on a build error). The mesh is scaled by the request's scale;
/// nothing else of the source transform is applied.
std::expected<CookedMeshArtifact, error::MeshCookingError> cook_mesh_request(
    const request::MeshCookRequest& request, const toolkit::canonicalize::CanonicalMesh& mesh,
    const velkora_scene_descriptor::coacd::CoACDConfig& config, std::uint64_t parts_budget);

/// Receives the completed fraction of the convex-decomposition requests, 0 to 1.
using CookProgress = std::function<void(float)>;

class MeshCookingBuilder {
public:
  /// The id of the canonical mesh under `key`, canonicalising `mesh` (named by the
  /// key's text form) on the first sighting of the key only. A failed
  /// canonicalisation is `CanonicalizeFailed` and changes nothing.
  std::expected<std::uint64_t, error::MeshCookingError> canonicalize(AssetPath key, const std::string& source_name,
                                                                     const std::string& submesh, MeshData mesh);

  /// Whether `canonicalize` has already made a mesh for `key`.
  bool is_canonicalized(const AssetPath& key) const { return canonical_index_.contains(key); }

  /// Adds canonical mesh `id` to source `source_name`. A source registered before must
  /// come with the same transform (rotations q and −q agree) and policy, compared
  /// exactly; otherwise `ConflictingSourceConfig` and nothing changes.
  std::expected<void, error::MeshCookingError> register_source_mesh(const std::string& source_name, std::uint64_t id,
                                                                    const MeshSourceConfig& config);

  /// Collects the requests of the hierarchy's collidable geoms, cooks them in order and
  /// files the results. Reads `coacd_strategy` and `runtime_max_convex_hulls_per_mesh`
  /// of the options only. With n convex-decomposition requests `progress` gets 0, then
  /// k / n after the k-th; nothing when n is 0. The first error ends the build.
  std::expected<std::pair<source::CanonicalMeshSet, artifact::PreparedCollisionArtifacts>, error::MeshCookingError>
  build(const velkora_scene_descriptor::physics::SimulateOption& options,
        const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy, const CookProgress& progress) &&;

  const source::CanonicalMeshSet& canonical_set() const { return canonical_set_; }
  const std::map<std::string, key::MeshRegistration>& registrations() const { return registrations_; }

private:
  source::CanonicalMeshSet canonical_set_;
  std::unordered_map<AssetPath, std::uint64_t> canonical_index_;
  std::map<std::string, key::MeshRegistration> registrations_;
};

}  // namespace tarvensim_mesh_cooking::pipeline
