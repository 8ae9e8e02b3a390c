#pragma once

// Plücker coordinate transform X from a frame A to a frame B:
//   E (`rotation`, column-major): maps A-coordinates of a free vector to B-coordinates;
//   r (`translation`): the origin of B in A-coordinates.
// On motion vectors X = [[E, 0], [−E [r]×, E]]. The default value is the identity.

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

  /// Read in the pieces `write_to` writes (see Mat3Columns::of).
  static TransformPackets of(const PluckerTransform& x) {
    return {Mat3Columns::of(x.rotation), spatial_vec::packet_of(x.translation)};
  }

  void write_to(PluckerTransform& x) const {
    x.rotation = rotation.to_matrix();
    std::memcpy(x.translation.data(), translation.data(), 3 * sizeof(float));
  }

  /// First `rhs`, then `lhs`: E = E_lhs E_rhs;  r = r_rhs + E_rhsᵀ r_lhs. Always inline,
  /// as the products are.
  [[gnu::always_inline]] friend TransformPackets operator*(const TransformPackets& lhs, const TransformPackets& rhs) {
    return {lhs.rotation * rhs.rotation, rhs.translation + rhs.rotation.transpose() * lhs.translation};
  }

  /// X m: ω' = E ω;  v' = E (v − r × ω).
  [[gnu::always_inline]] SpatialPackets<Motion> transform_motion(const SpatialPackets<Motion>& m) const {
    return {rotation * m.angular, rotation * (m.linear - spatial_vec::cross_packets(translation, m.angular))};
  }
};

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

  explicit TransposedTransform(const PluckerTransform& x) : rotation_t(Mat3Columns::transpose_of(x.rotation)) {
    using namespace packet_lanes;
    const Raw r = raw(spatial_vec::packet_of(x.translation));
    translation_yzx = pick<1, 2, 0, 3>(r, r);
    translation_zxy = pick<2, 0, 1, 3>(r, r);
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
