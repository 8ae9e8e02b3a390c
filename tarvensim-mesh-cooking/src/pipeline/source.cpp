/*
 * Computes a box around a selection of canonical meshes after undoing a source transform's
 * placement and applying its scale.
 */
#include "tarvensim_mesh_cooking/pipeline/source.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_mesh_cooking::pipeline::source {

// Grows the given box, so an empty id list returns it unchanged. With position 1 and scale 2 on an
// axis, a mesh spanning 1 to 3 becomes 0 to 2, then 0 to 4.
phys_geom::aabb3::Aabb3 CanonicalMeshSet::bound(std::span<const std::uint64_t> ids,
                                                const key::MeshTransform& transform,
                                                phys_geom::aabb3::Aabb3 init) const {
  for (const std::uint64_t id : ids) {
    if (id >= meshes.size()) {
      tarven_utils::fault(fmt::format("canonical mesh id {} out of range (mesh count {})", id, meshes.size()));
    }
    // Each step maps a box to the exact box of its image, so the chain is exact too.
    const std::optional<Eigen::Vector3f> back =
        transform.position ? std::optional<Eigen::Vector3f>(-*transform.position) : std::nullopt;
    // The conjugate is the inverse only for a unit quaternion, hence the normalization first.
    const std::optional<Eigen::Quaternionf> turn_back =
        transform.rotation ? std::optional<Eigen::Quaternionf>(transform.rotation->normalized().conjugate())
                           : std::nullopt;
    const auto placed = meshes[id]
                            .bounds.transform_trs(back, std::nullopt, std::nullopt)
                            .transform_trs(std::nullopt, turn_back, std::nullopt)
                            .transform_trs(std::nullopt, std::nullopt, transform.scale);
    init.min = init.min.cwiseMin(placed.min);
    init.max = init.max.cwiseMax(placed.max);
  }
  return init;
}

}  // namespace tarvensim_mesh_cooking::pipeline::source
