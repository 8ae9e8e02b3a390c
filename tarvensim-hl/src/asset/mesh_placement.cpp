/*
 * Places a mesh in its geometry's frame by mapping a vertex v to S·Q⁻¹·(v − p), with p, Q and S
 * the position, rotation and scale. The same map is also rewritten as a rigid placement R(s ⊙ v) +
 * t of the already scaled mesh, which exists only when the scale and the rotation do not combine
 * into a shear.
 */
#include "tarvensim_hl/asset/mesh_placement.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_hl::asset {

namespace {

/// Q⁻¹ as a matrix, q normalised; the identity when there is no rotation.
Eigen::Matrix3f inverse_rotation(const MeshTransform& transform) {
  if (!transform.rotation) return Eigen::Matrix3f::Identity();
  // The conjugate equals the inverse only for a unit quaternion, hence the normalisation.
  return transform.rotation->normalized().conjugate().toRotationMatrix();
}

/// Largest deviation of M·Mᵀ from the identity that still counts as a rotation.
constexpr float kOrthonormalTolerance = 1e-5f;

}  // namespace

std::optional<Eigen::Vector3f> combined_mesh_scale(const std::optional<Eigen::Vector3f>& asset_scale,
                                                   const std::optional<Eigen::Vector3f>& mesh_scale) {
  // Empty only if both are; otherwise a missing scale counts as one, and factors (2, 1, 1) and (3,
  // 1, 1) give (6, 1, 1).
  if (!asset_scale) return mesh_scale;
  if (!mesh_scale) return asset_scale;
  return asset_scale->cwiseProduct(*mesh_scale);
}

Eigen::Vector3f mesh_to_geom(const MeshTransform& transform, const std::optional<Eigen::Vector3f>& scale,
                             const Eigen::Vector3f& v) {
  const Eigen::Vector3f relative = transform.position ? Eigen::Vector3f(v - *transform.position) : v;
  const Eigen::Vector3f turned = inverse_rotation(transform) * relative;
  return scale ? Eigen::Vector3f(turned.cwiseProduct(*scale)) : turned;
}

std::optional<ScaledMeshPlacement> scaled_mesh_placement(const MeshTransform& transform,
                                                         const std::optional<Eigen::Vector3f>& scale) {
  Eigen::Matrix3f r = inverse_rotation(transform);
  // Without a rotation the scale cancels out of R, so the division is skipped and a zero factor
  // does no harm there. A uniform scale cancels too, but scale (1, 2, 1) with a quarter turn about
  // z gives entries of size 0.5 and 2, a deviation of 3, and no placement.
  if (transform.rotation && scale) {
    // R(i, j) = s_i · Q⁻¹(i, j) / s_j
    r = scale->asDiagonal() * r * scale->cwiseInverse().asDiagonal();
    const float deviation = (r * r.transpose() - Eigen::Matrix3f::Identity()).cwiseAbs().maxCoeff();
    // The negated comparison also rejects a NaN deviation.
    if (!(deviation <= kOrthonormalTolerance)) return std::nullopt;
  }
  ScaledMeshPlacement placement;
  placement.rotation = Eigen::Quaternionf(r).normalized();
  // Where the mesh origin goes.
  if (transform.position) placement.translation = mesh_to_geom(transform, scale, Eigen::Vector3f::Zero());
  return placement;
}

ScaledMeshPlacement compiled_mesh_placement(const MeshTransform& transform, const std::optional<Eigen::Vector3f>& scale,
                                            std::string_view mesh_name) {
  if (const auto placement = scaled_mesh_placement(transform, scale)) return *placement;
  using tarven_utils::text::debug;
  // Only a rotation combined with a scale can fail above, so `scale` holds a value here.
  tarven_utils::fault(fmt::format("the rotation of mesh {} turns its scale [{}, {}, {}] into a shear", mesh_name,
                                  debug(scale->x()), debug(scale->y()), debug(scale->z())));
}

MeshData moved_and_turned(const MeshData& mesh, const MeshTransform& transform) {
  MeshData out = mesh;
  const MeshTransform move_and_turn{transform.position, transform.rotation, std::nullopt};
  for (Eigen::Vector3f& v : out.vertices) v = mesh_to_geom(move_and_turn, std::nullopt, v);
  if (out.normal) {
    // Normals are directions: they turn with the mesh but must not be shifted by its position.
    const MeshTransform turn{std::nullopt, transform.rotation, std::nullopt};
    for (Eigen::Vector3f& n : *out.normal) n = mesh_to_geom(turn, std::nullopt, n);
  }
  return out;
}

}  // namespace tarvensim_hl::asset
