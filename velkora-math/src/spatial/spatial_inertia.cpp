#include "velkora_math/spatial/spatial_inertia.hpp"

#include "velkora_math/cross_matrix.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace velkora_math::spatial::spatial_inertia {

ArticulatedBodyInertia ArticulatedBodyInertia::from_rigid_body(const RigidBodyInertia& rb) {
  ArticulatedBodyInertia out;
  out.angular_block = rb.inertia;
  out.linear_block = SymmetricMat3{rb.mass, 0.0f, 0.0f, rb.mass, 0.0f, rb.mass};
  // [h]×: columns (0, h_z, −h_y), (−h_z, 0, h_x), (h_y, −h_x, 0).
  out.coupling_block = cross_matrix(rb.first_moment);
  return out;
}

subspace_axes::ForceColumns ArticulatedBodyInertia::mul_axes(subspace_axes::SubspaceAxesView axes) const {
  subspace_axes::ForceColumns out(axes.size());
  const Eigen::Matrix3f a = angular_block.to_matrix();
  const Eigen::Matrix3f l = linear_block.to_matrix();
  for (std::size_t j = 0; j < axes.size(); ++j) {
    const Eigen::Vector3f w = axes[j].angular(), v = axes[j].linear();
    out[j] = SpatialVector<Force>::from_parts(a * w + coupling_block * v, coupling_block.transpose() * w + l * v);
  }
  return out;
}

void ArticulatedBodyInertia::add_congruent(const transform::PluckerTransform& x, const ArticulatedBodyInertia& source) {
  const Eigen::Matrix3f& e = x.rotation;
  const Eigen::Matrix3f et = e.transpose();
  // The lower-left block of X; equals −E [r]× for a proper rotation.
  const Eigen::Matrix3f b = -cross_matrix(e * x.translation) * e;
  const Eigen::Matrix3f bt = b.transpose();
  const Eigen::Matrix3f a_s = source.angular_block.to_matrix();
  const Eigen::Matrix3f l_s = source.linear_block.to_matrix();
  const Eigen::Matrix3f& c_s = source.coupling_block;

  const Eigen::Matrix3f upper_left = et * a_s * e + et * c_s * b + bt * c_s.transpose() * e + bt * l_s * b;
  const Eigen::Matrix3f upper_right = et * c_s * e + bt * l_s * e;
  const Eigen::Matrix3f lower_right = et * l_s * e;

  angular_block += SymmetricMat3::from_matrix(upper_left);
  coupling_block += upper_right;
  linear_block += SymmetricMat3::from_matrix(lower_right);
}

}  // namespace velkora_math::spatial::spatial_inertia
