#pragma once

// Plücker coordinate transform X from a frame A to a frame B:
//   E (`rotation`, column-major): maps A-coordinates of a free vector to B-coordinates;
//   r (`translation`): the origin of B in A-coordinates.
// On motion vectors X = [[E, 0], [−E [r]×, E]]. The default value is the identity.

#include <cstddef>
#include <cstring>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace velkora_math::spatial::transform {

using spatial_inertia::RigidBodyInertia;
using spatial_vec::Force;
using spatial_vec::Motion;
using spatial_vec::SpatialPackets;
using spatial_vec::SpatialVector;

struct PluckerTransform {
  Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();

  static PluckerTransform identity() { return {}; }

  /// X m: ω' = E ω;  v' = E (v − r × ω). Both forms always inline: a call passes the
  /// motion and its result through the stack (inverse dynamics transforms one per link).
  [[gnu::always_inline]] SpatialPackets<Motion> transform_motion(const SpatialPackets<Motion>& m) const;
  [[gnu::always_inline]] SpatialVector<Motion> transform_motion(const SpatialVector<Motion>& m) const {
    return transform_motion(SpatialPackets<Motion>::of(m)).to_vector();
  }

  /// Xᵀ f for a force f = (n; f) in B, giving the same force in A:
  ///   f' = Eᵀ f;  n' = Eᵀ n + r × f'.
  SpatialVector<Force> transpose_transform_force(const SpatialVector<Force>& f) const;

  /// The inertia of the same body in B (Featherstone's X* I X⁻¹ for the inertia
  /// about the frame origin):
  ///   m' = m;  h' = E (h − m r);
  ///   J' = E (J + [h]× [r]× + [r]× [h]× − m [r]× [r]×) Eᵀ.
  RigidBodyInertia transform_inertia(const RigidBodyInertia& inertia) const;

  /// Composition: first `rhs` (A→B), then this (B→C), giving A→C:
  ///   E = E_this E_rhs;  r = r_rhs + E_rhsᵀ r_this.
  PluckerTransform operator*(const PluckerTransform& rhs) const;

  /// X⁻¹ (B→A): E' = Eᵀ;  r' = −E r.
  PluckerTransform inverse() const { return {rotation.transpose(), -(rotation * translation)}; }
};

/// A transform in packets: E as three 4-float columns, (r, ·) as one packet. A pass that
/// composes transforms and carries motions through them link after link keeps every
/// intermediate in registers this way, where a PluckerTransform result goes through
/// memory (48 bytes). PluckerTransform's composition and motion transform are these.
struct TransformPackets {
  Mat3Columns rotation;
  Eigen::Vector4f translation;

  /// Read as the three packets `write_to` writes: fewer shuffles than E's columns and r read
  /// apart, and a read soon after a write is served whole from the store buffer.
  static TransformPackets of(const PluckerTransform& x) {
    using namespace packet_lanes;
    const Raw zero{};
    const Pieces p = Pieces::of(x);
    const Raw m3_m4 = pick<3, 3, 4, 4>(p.low, p.middle);  // E01 E01 E11 E11
    const Raw m5 = pick<1, 1, 4, 4>(p.middle, zero);      // E21 E21 0 0
    const Raw m8 = pick<0, 0, 4, 4>(p.high, zero);        // E22 E22 0 0
    return {Mat3Columns::from_raw(first_three(p.low), pick<0, 2, 4, 6>(m3_m4, m5), pick<2, 3, 4, 6>(p.middle, m8)),
            vec(pick<1, 2, 3, 4>(p.high, zero))};
  }

  /// Written as three whole packets: E's floats 0–3 and 4–7, then E's float 8 with r.
  void write_to(PluckerTransform& x) const {
    using namespace packet_lanes;
    const Raw c0 = raw(rotation.col[0]), c1 = raw(rotation.col[1]), c2 = raw(rotation.col[2]);
    Pieces{pick<0, 1, 2, 4>(c0, c1), pick<1, 2, 4, 5>(c1, c2), pick<2, 4, 5, 6>(c2, raw(translation))}.write_to(x);
  }

  /// A PluckerTransform's twelve floats as three packets: E's floats 0–3 (E00 E10 E20 E01),
  /// 4–7 (E11 E21 E02 E12), then E's float 8 with r (E22 r0 r1 r2).
  struct Pieces {
    packet_lanes::Raw low, middle, high;

    static Pieces of(const PluckerTransform& x);
    void write_to(PluckerTransform& x) const;
  };

  /// First `rhs`, then `lhs`: E = E_lhs E_rhs;  r = r_rhs + E_rhsᵀ r_lhs. Always inline,
  /// as the products are.
  [[gnu::always_inline]] friend TransformPackets operator*(const TransformPackets& lhs, const TransformPackets& rhs) {
    return {lhs.rotation * rhs.rotation, rhs.translation + rhs.rotation.transpose_times(lhs.translation)};
  }

  /// X m: ω' = E ω;  v' = E (v − r × ω).
  [[gnu::always_inline]] SpatialPackets<Motion> transform_motion(const SpatialPackets<Motion>& m) const {
    return {rotation * m.angular, rotation * (m.linear - spatial_vec::cross_packets(translation, m.angular))};
  }
};

// Straight from the object's bytes, which hold E and r with no gap between them.
static_assert(sizeof(PluckerTransform) == 12 * sizeof(float));
static_assert(offsetof(PluckerTransform, translation) == 9 * sizeof(float));

inline TransformPackets::Pieces TransformPackets::Pieces::of(const PluckerTransform& x) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&x);
  Pieces p;
  std::memcpy(&p.low, bytes, sizeof p.low);
  std::memcpy(&p.middle, bytes + sizeof p.low, sizeof p.middle);
  std::memcpy(&p.high, bytes + 2 * sizeof p.low, sizeof p.high);
  return p;
}

inline void TransformPackets::Pieces::write_to(PluckerTransform& x) const {
  auto* bytes = reinterpret_cast<unsigned char*>(&x);
  std::memcpy(bytes, &low, sizeof low);
  std::memcpy(bytes + sizeof low, &middle, sizeof middle);
  std::memcpy(bytes + 2 * sizeof low, &high, sizeof high);
}

inline PluckerTransform PluckerTransform::operator*(const PluckerTransform& rhs) const {
  PluckerTransform out;
  (TransformPackets::of(*this) * TransformPackets::of(rhs)).write_to(out);
  return out;
}

inline SpatialPackets<Motion> PluckerTransform::transform_motion(const SpatialPackets<Motion>& m) const {
  return TransformPackets::of(*this).transform_motion(m);
}

/// Xᵀ of a transform in packets, formed once where several forces go through it.
struct TransposedTransform {
  /// Eᵀ.
  Mat3Columns rotation_t;
  /// r's two lane rotations that r × f′ takes, (r_y, r_z, r_x, 0) and (r_z, r_x, r_y, 0),
  /// formed once here rather than at every force carried through.
  packet_lanes::Raw translation_yzx, translation_zxy;

  /// Eᵀ's columns (E's rows) and r's lane rotations picked from x's three packets.
  explicit TransposedTransform(const PluckerTransform& x) {
    using namespace packet_lanes;
    const Raw zero{};
    const TransformPackets::Pieces p = TransformPackets::Pieces::of(x);
    const Raw m6 = pick<2, 2, 4, 4>(p.middle, zero);      // E02 E02 0 0
    const Raw m7 = pick<3, 3, 4, 4>(p.middle, zero);      // E12 E12 0 0
    const Raw m8_r0 = pick<0, 1, 4, 4>(p.high, zero);     // E22 r0 0 0
    const Raw m1_m4 = pick<1, 1, 4, 4>(p.low, p.middle);  // E10 E10 E11 E11
    const Raw m2_m5 = pick<2, 2, 5, 5>(p.low, p.middle);  // E20 E20 E21 E21
    rotation_t = Mat3Columns::from_raw(pick<0, 3, 4, 6>(p.low, m6), pick<0, 2, 4, 6>(m1_m4, m7),
                                       pick<0, 2, 4, 6>(m2_m5, m8_r0));
    const Raw r1 = pick<2, 2, 4, 4>(p.high, zero);      // r1 r1 0 0
    translation_yzx = pick<2, 3, 5, 6>(p.high, m8_r0);  // r1 r2 r0 0
    translation_zxy = pick<3, 1, 4, 6>(p.high, r1);     // r2 r0 r1 0
  }

  /// Xᵀ f: f' = Eᵀ f;  n' = Eᵀ n + r × f', the cross product with cross_packets' operands
  /// and order. Always inline: the mass-matrix walk carries a force through one per
  /// ancestor, and a call would pass it through memory each time.
  [[gnu::always_inline]] SpatialPackets<Force> force(const SpatialPackets<Force>& f) const {
    using namespace packet_lanes;
    const Raw lin = raw(rotation_t * f.linear);
    const Raw r_cross_lin = translation_yzx * pick<2, 0, 1, 3>(lin, lin) - translation_zxy * pick<1, 2, 0, 3>(lin, lin);
    return {rotation_t * f.angular + vec(r_cross_lin), vec(lin)};
  }
};

inline SpatialVector<Force> PluckerTransform::transpose_transform_force(const SpatialVector<Force>& f) const {
  return TransposedTransform(*this).force(SpatialPackets<Force>::of(f)).to_vector();
}

}  // namespace velkora_math::spatial::transform
