#include "velkora_math/spatial/spatial_inertia.hpp"

#include "velkora_math/cross_matrix.hpp"
#include "velkora_math/mat3_columns.hpp"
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
  // In packets, with the bits of the same products on Matrix3f.
  const Mat3Columns a = Mat3Columns::of(angular_block);
  const Mat3Columns l = Mat3Columns::of(linear_block);
  const Mat3Columns c = Mat3Columns::of(coupling_block);
  const Mat3Columns c_t = Mat3Columns::transpose_of(coupling_block);
  for (std::size_t j = 0; j < axes.size(); ++j) {
    const Eigen::Vector4f w(axes[j][0], axes[j][1], axes[j][2], 0.0f);
    const Eigen::Vector4f v(axes[j][3], axes[j][4], axes[j][5], 0.0f);
    const Eigen::Vector4f angular = a * w + c * v;
    const Eigen::Vector4f linear = c_t * w + l * v;
    out[j] = SpatialVector<Force>::from_parts(angular.head<3>(), linear.head<3>());
  }
  return out;
}

void ArticulatedBodyInertia::add_congruent(const transform::PluckerTransform& x, const ArticulatedBodyInertia& source) {
  // The lower-left block of X; equals −E [r]× for a proper rotation.
  const Eigen::Matrix3f b_matrix = -cross_matrix(x.rotation * x.translation) * x.rotation;
  // The twelve 3×3 products in packets (same bits as on Matrix3f); Eᵀ C_s and Bᵀ L_s, each
  // needed twice, are formed once.
  const Mat3Columns e = Mat3Columns::of(x.rotation);
  const Mat3Columns et = Mat3Columns::transpose_of(x.rotation);
  const Mat3Columns b = Mat3Columns::of(b_matrix);
  const Mat3Columns bt = Mat3Columns::transpose_of(b_matrix);
  const Mat3Columns a_s = Mat3Columns::of(source.angular_block);
  const Mat3Columns l_s = Mat3Columns::of(source.linear_block);
  const Mat3Columns c_s = Mat3Columns::of(source.coupling_block);
  const Mat3Columns c_s_t = Mat3Columns::transpose_of(source.coupling_block);
  const Mat3Columns et_c_s = et * c_s;
  const Mat3Columns bt_l_s = bt * l_s;

  const Mat3Columns upper_left = et * a_s * e + et_c_s * b + bt * c_s_t * e + bt_l_s * b;
  const Mat3Columns upper_right = et_c_s * e + bt_l_s * e;
  const Mat3Columns lower_right = et * l_s * e;

  angular_block += upper_left.upper();
  coupling_block += upper_right.to_matrix();
  linear_block += lower_right.upper();
}

}  // namespace velkora_math::spatial::spatial_inertia
