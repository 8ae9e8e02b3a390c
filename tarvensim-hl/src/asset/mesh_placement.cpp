#include "tarvensim_hl/asset/mesh_placement.hpp"

namespace tarvensim_hl::asset {

namespace {

/// Q⁻¹ as a matrix, q normalised; the identity when there is no rotation.
Eigen::Matrix3f inverse_rotation(const MeshTransform& transform) {
  if (!transform.rotation) return Eigen::Matrix3f::Identity();
  return transform.rotation->normalized().conjugate().toRotationMatrix();
}

/// Largest deviation of M·Mᵀ from the identity that still counts as a rotation.
constexpr float kOrthonormalTolerance = 1e-5f;

}  // namespace

std::optional<Eigen::Vector3f> combined_mesh_scale(const std::optional<Eigen::Vector3f>& asset_scale,
                                                   const std::optional<Eigen::Vector3f>& mesh_scale) {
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
  const Eigen::Matrix3f q_inverse = inverse_rotation(transform);
  const Eigen::Vector3f s = scale.value_or(Eigen::Vector3f::Ones());
  Eigen::Matrix3f r = q_inverse;
  if (transform.rotation && scale) {
    // R(i, j) = s_i · Q⁻¹(i, j) / s_j
    r = s.asDiagonal() * q_inverse * s.cwiseInverse().asDiagonal();
    const float deviation = (r * r.transpose() - Eigen::Matrix3f::Identity()).cwiseAbs().maxCoeff();
    if (!(deviation <= kOrthonormalTolerance)) return std::nullopt;
  }
  ScaledMeshPlacement placement;
  placement.rotation = Eigen::Quaternionf(r).normalized();
  if (transform.position) placement.translation = -(q_inverse * *transform.position).cwiseProduct(s);
  return placement;
}

}  // namespace tarvensim_hl::asset
