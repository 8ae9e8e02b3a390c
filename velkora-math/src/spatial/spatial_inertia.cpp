#include "velkora_math/spatial/spatial_inertia.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/spatial/add_congruent_forms.hpp"
#include "velkora_math/spatial/negated_cross_matrix.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace velkora_math::spatial::spatial_inertia {

subspace_axes::ForceColumns ArticulatedBodyInertia::mul_axes(subspace_axes::SubspaceAxesView axes) const {
  const subspace_axes::ForcePacketColumns packets = mul_axes_in_packets(axes);
  subspace_axes::ForceColumns out(axes.size());
  for (std::size_t j = 0; j < axes.size(); ++j) out[j] = packets[j].to_vector();
  return out;
}

subspace_axes::ForcePacketColumns ArticulatedBodyInertia::mul_axes_in_packets(
    subspace_axes::SubspaceAxesView axes) const {
  subspace_axes::ForcePacketColumns out(axes.size());
  mul_axes_into(axes, out.columns().data());
  return out;
}

void add_congruent_forms::baseline(ArticulatedBodyInertia& target, const transform::PluckerTransform& x,
                                   const ArticulatedBodyInertia& source) {
  // The twelve 3×3 products in packets (same bits as on Matrix3f); Eᵀ C_s and Bᵀ L_s, each
  // needed twice, are formed once. B, the lower-left block of X, is −[E r]× E (equal to
  // −E [r]× for a proper rotation), formed as −cross_matrix(E r) · E is. Each source block
  // is read where it is first needed and each sum formed soon after its terms: with fewer
  // packets live at once, fewer of them go to the stack and back (≈6 % fewer instructions).
  const Mat3Columns e = Mat3Columns::of(x.rotation);
  const Mat3Columns et = e.transpose();
  const Mat3Columns b = negated_cross_matrix(e * spatial_vec::packet_of(x.translation)) * e;
  const Mat3Columns bt = b.transpose();
  const Mat3Columns l_s = Mat3Columns::of(source.linear_block);
  const Mat3Columns bt_l_s = bt * l_s;
  const Mat3Columns lower_right = et * l_s * e;
  const Mat3Columns et_c_s = et * Mat3Columns::of(source.coupling_block);
  const Mat3Columns upper_right = et_c_s * e + bt_l_s * e;
  const Mat3Columns upper_left = et * Mat3Columns::of(source.angular_block) * e + et_c_s * b +
                                 bt * Mat3Columns::transpose_of(source.coupling_block) * e + bt_l_s * b;

  upper_left.add_upper_to(target.angular_block);
  upper_right.add_to(target.coupling_block);
  lower_right.add_upper_to(target.linear_block);
}

add_congruent_forms::Form add_congruent_forms::chosen() {
  return tarven_utils::has_wide_vectors() ? wide : baseline;
}

void ArticulatedBodyInertia::add_congruent(const transform::PluckerTransform& x, const ArticulatedBodyInertia& source) {
  add_congruent_forms::chosen()(*this, x, source);
}

}  // namespace velkora_math::spatial::spatial_inertia
