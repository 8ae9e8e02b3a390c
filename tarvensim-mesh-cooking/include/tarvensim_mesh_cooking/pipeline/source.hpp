#pragma once

// The canonical meshes of one compile and the mesh sources built from them.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "phys_geom/aabb3.hpp"
#include "tarvensim_mesh_cooking/pipeline/key.hpp"
#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"

namespace tarvensim_mesh_cooking::pipeline::source {

struct CanonicalMeshSet {
  /// Indexed by canonical mesh id, in order of first canonicalisation.
  std::vector<toolkit::canonicalize::CanonicalMesh> meshes;
  /// Mesh source (asset) name to its submeshes and transform.
  std::map<std::string, key::MeshSourceInfo> sources;

  /// `init` grown by every listed mesh's bounds placed as the transform places vertices,
  /// x = scale ⊙ rotation⁻¹(v − position) (each part only when present). An id outside
  /// `meshes` faults.
  phys_geom::aabb3::Aabb3 bound(std::span<const std::uint64_t> ids, const key::MeshTransform& transform,
                                phys_geom::aabb3::Aabb3 init) const;
};

}  // namespace tarvensim_mesh_cooking::pipeline::source
