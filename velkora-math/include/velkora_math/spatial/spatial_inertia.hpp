#pragma once

// Spatial inertias.
//
// RigidBodyInertia: one rigid body in one frame, the 6×6 matrix
//   I = [[J, [h]×], [−[h]×, m·1]]
// with J the rotational inertia about the frame origin (not the centre of mass),
// m the mass and h = m·c the first moment (c the centre of mass). J contains the
// parallel-axis term: J = J_c − m [c]× [c]×.
//
// ArticulatedBodyInertia: a general symmetric 6×6 spatial inertia [[A, C], [Cᵀ, L]],
// as composite inertias accumulate it.

#include <cmath>
#include <cstddef>
#include <cstring>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"
#include "velkora_math/symmetric_mat3.hpp"

namespace velkora_math::spatial::transform {
struct PluckerTransform;
}

namespace velkora_math::spatial::spatial_inertia {

using spatial_vec::Force;
using spatial_vec::Motion;
using spatial_vec::SpatialPackets;
using spatial_vec::SpatialVector;

/// Mass below this magnitude (2⁻²³, single-precision machine epsilon) has no centre.
inline constexpr float kMassEpsilon = 1.1920929e-7f;

/// A rigid-body inertia in packets (J's columns, h = m·c, m), for a caller that applies one
/// inertia to many motions and would otherwise unpack it for each.
struct RigidBodyInertiaPackets {
  Mat3Columns rotational;
  Eigen::Vector4f first_moment;
  float mass;

  /// I·m = (J ω + h × v; m v − h × ω) for a motion m = (ω; v).
  [[gnu::always_inline]] SpatialPackets<Force> apply(const SpatialPackets<Motion>& m) const {
    return {rotational * m.angular + spatial_vec::cross_packets(first_moment, m.linear),
            mass * m.linear - spatial_vec::cross_packets(first_moment, m.angular)};
  }
};

struct RigidBodyInertia {
  /// J, about the frame origin (xx, xy, xz, yy, yz, zz).
  SymmetricMat3 inertia{};
  float mass = 0.0f;
  /// h = m·c.
  Eigen::Vector3f first_moment = Eigen::Vector3f::Zero();

  /// c = h / m, or (0, 0, 0) when |m| < 2⁻²³.
  Eigen::Vector3f center_of_mass() const {
    if (std::abs(mass) < kMassEpsilon) return Eigen::Vector3f::Zero();
    return first_moment / mass;
  }

  /// I·m = (J ω + h × v; m v − h × ω) for a motion m = (ω; v). Always inline: inverse
  /// dynamics applies two per link, and a call passes the motion and the force through the
  /// stack, where the caller's next packet read waits on the call's stores.
  [[gnu::always_inline]] SpatialPackets<Force> apply_inertia(const SpatialPackets<Motion>& m) const {
    return packets().apply(m);
  }
  [[gnu::always_inline]] RigidBodyInertiaPackets packets() const {
    return {Mat3Columns::of(inertia), spatial_vec::packet_of(first_moment), mass};
  }
  SpatialVector<Force> apply_inertia(const SpatialVector<Motion>& m) const {
    return apply_inertia(SpatialPackets<Motion>::of(m)).to_vector();
  }
};

struct ArticulatedBodyInertia {
  /// A, the upper-left block.
  SymmetricMat3 angular_block{};
  /// L, the lower-right block.
  SymmetricMat3 linear_block{};
  /// C, the upper-right block (column-major).
  Eigen::Matrix3f coupling_block = Eigen::Matrix3f::Zero();

  /// The same matrix: A = J, L = m·1, C = [h]×.
  static ArticulatedBodyInertia from_rigid_body(const RigidBodyInertia& rb) {
    ArticulatedBodyInertia out;
    out.assign_rigid_body(rb);
    return out;
  }

  /// *this = from_rigid_body(rb), written in place by whole packets, with no temporary to
  /// copy in. Inline: the composite-rigid-body pass starts every link's inertia with one,
  /// a few dozen operations beside which a call is a large share.
  void assign_rigid_body(const RigidBodyInertia& rb) {
    using namespace packet_lanes;
    static_assert(sizeof(SymmetricMat3) == 6 * sizeof(float));
    angular_block = rb.inertia;
    const float m = rb.mass;
    const Raw linear_low = {m, 0.0f, 0.0f, m};     // xx xy xz yy
    const Raw linear_high = {0.0f, m, 0.0f, 0.0f};  // yz zz
    auto* linear_bytes = reinterpret_cast<unsigned char*>(&linear_block);
    std::memcpy(linear_bytes, &linear_low, 4 * sizeof(float));
    std::memcpy(linear_bytes + 4 * sizeof(float), &linear_high, 2 * sizeof(float));
    // [h]×: columns (0, h_z, −h_y), (−h_z, 0, h_x), (h_y, −h_x, 0), as cross_matrix(h).
    const Raw h = of_three(rb.first_moment.x(), rb.first_moment.y(), rb.first_moment.z());
    const Raw n = -h;
    coupling_block =
        Mat3Columns::from_raw(pick<3, 2, 5, 3>(h, n), pick<6, 3, 0, 3>(h, n), pick<1, 4, 3, 3>(h, n)).to_matrix();
  }

  /// One force column per motion column (ω; v) of `axes`: (A ω + C v; Cᵀ ω + L v).
  /// At most six columns ("mul_axes takes at most 6 axis columns, got {}" otherwise).
  subspace_axes::ForceColumns mul_axes(subspace_axes::SubspaceAxesView axes) const;
  /// The same columns in packets (same bits).
  subspace_axes::ForcePacketColumns mul_axes_in_packets(subspace_axes::SubspaceAxesView axes) const;
  /// The same columns in packets into out[0 … k), for a caller that holds room for the k
  /// columns of `axes`. Always inline, as mul_axis is: the mass-matrix walk keeps the
  /// columns of a joint with several degrees of freedom in its own frame.
  [[gnu::always_inline]] void mul_axes_into(subspace_axes::SubspaceAxesView axes, SpatialPackets<Force>* out) const {
    const BlockPackets blocks = BlockPackets::of(*this);
    for (std::size_t j = 0; j < axes.size(); ++j) out[j] = blocks.times(axes[j]);
  }
  /// The column of one motion column m = (ω; v) in packets (same bits as mul_axes). Always
  /// inline: the mass-matrix walk forms one per one-column joint and carries it on in
  /// registers (a call returns it through memory).
  [[gnu::always_inline]] SpatialPackets<Force> mul_axis(const SpatialVector<Motion>& m) const {
    return BlockPackets::of(*this).times(m);
  }

  /// this += Xᵀ · source · X, with X = [[E, 0], [B, E]] and B = −[E r]× E:
  ///   A += Eᵀ A_s E + Eᵀ C_s B + Bᵀ C_sᵀ E + Bᵀ L_s B
  ///   C += Eᵀ C_s E + Bᵀ L_s E
  ///   L += Eᵀ L_s E
  /// (the symmetric blocks by their six independent entries). Moves a composite
  /// inertia from a child's frame into its parent's.
  void add_congruent(const transform::PluckerTransform& x, const ArticulatedBodyInertia& source);

private:
  /// A, C, Cᵀ and L in packets, read once for all the columns of a product.
  struct BlockPackets {
    Mat3Columns a, c, c_t, l;

    [[gnu::always_inline]] static BlockPackets of(const ArticulatedBodyInertia& i) {
      return {Mat3Columns::of(i.angular_block), Mat3Columns::of(i.coupling_block),
              Mat3Columns::transpose_of(i.coupling_block), Mat3Columns::of(i.linear_block)};
    }

    /// (A ω + C v; Cᵀ ω + L v), with the bits of the same products on Matrix3f.
    [[gnu::always_inline]] SpatialPackets<Force> times(const SpatialVector<Motion>& m) const {
      const auto axis = SpatialPackets<Motion>::of(m);
      return {a * axis.angular + c * axis.linear, c_t * axis.angular + l * axis.linear};
    }
  };
};

}  // namespace velkora_math::spatial::spatial_inertia
