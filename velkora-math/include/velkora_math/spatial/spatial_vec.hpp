#pragma once

// Spatial (6D) vectors in Featherstone's convention: angular part first (indices 0–2),
// then the linear part (indices 3–5), in the coordinates of one body frame.
//
// A motion vector (ω; v) is a velocity, an acceleration or a joint axis; v is the
// velocity of the body-fixed point at the frame origin. A force vector (n; f) is a
// wrench; n is the moment about the frame origin. The tag only keeps the two apart:
// the storage is the same six floats.

// The same vectors held as two 4-float packets (SpatialPackets), for the passes over a link
// tree that carry vectors through many transforms: each 3-vector is one packet (the fourth
// lane 0), so that products and cross products run on packets and results are written by
// whole packets (writing three floats and reading them back as one wider load stalls the
// CPU). Every packet operation performs, lane by lane, the scalar operations of the Eigen
// expression it stands for, in the same order (see Mat3Columns), so both forms give the
// same bits; the SpatialVector operations below run on the packet ones.

#include <cstddef>
#include <cstring>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_math/packet_lanes.hpp"

namespace velkora_math::spatial::spatial_vec {

struct Motion {};
struct Force {};

template <class Kind>
struct SpatialVector {
  using Vector6 = Eigen::Matrix<float, 6, 1>;

  /// (angular; linear); zero by default.
  Vector6 data = Vector6::Zero();

  static SpatialVector from_parts(const Eigen::Vector3f& angular, const Eigen::Vector3f& linear) {
    // Fixed-size halves: a comma initialiser would copy through dynamic-size blocks.
    SpatialVector s;
    s.data.template head<3>() = angular;
    s.data.template tail<3>() = linear;
    return s;
  }

  auto angular() { return data.template head<3>(); }
  auto angular() const { return data.template head<3>(); }
  auto linear() { return data.template tail<3>(); }
  auto linear() const { return data.template tail<3>(); }

  float& operator[](std::size_t i) { return data[static_cast<Eigen::Index>(i)]; }
  float operator[](std::size_t i) const { return data[static_cast<Eigen::Index>(i)]; }

  SpatialVector& operator+=(const SpatialVector& o) {
    data += o.data;
    return *this;
  }
  SpatialVector& operator-=(const SpatialVector& o) {
    data -= o.data;
    return *this;
  }
  friend SpatialVector operator+(SpatialVector a, const SpatialVector& b) { return a += b; }
  friend SpatialVector operator-(SpatialVector a, const SpatialVector& b) { return a -= b; }
  friend SpatialVector operator-(const SpatialVector& a) { return SpatialVector{-a.data}; }
  friend SpatialVector operator*(float s, const SpatialVector& a) { return SpatialVector{s * a.data}; }
  friend bool operator==(const SpatialVector& a, const SpatialVector& b) { return a.data == b.data; }
};

/// Power (or work rate) m · f of a motion and a force in the same frame.
inline float dot(const SpatialVector<Motion>& m, const SpatialVector<Force>& f) { return m.data.dot(f.data); }

/// (x, y, z, 0).
inline Eigen::Vector4f packet_of(const Eigen::Vector3f& v) {
  return packet_lanes::vec(packet_lanes::of_three(v.x(), v.y(), v.z()));
}

/// a × b on (x, y, z, ·) packets, each lane computed as Eigen's Vector3f cross product
/// computes it (a_y b_z − a_z b_y, ...); the fourth lane is 0 when both fourth lanes are.
/// Eigen's own Vector4f::cross3 is compiled lane by lane and read back through memory.
inline Eigen::Vector4f cross_packets(const Eigen::Vector4f& a, const Eigen::Vector4f& b) {
  using namespace packet_lanes;
  const Raw ra = raw(a), rb = raw(b);
  const Raw yzx = pick<1, 2, 0, 3>(ra, ra) * pick<2, 0, 1, 3>(rb, rb);
  const Raw zxy = pick<2, 0, 1, 3>(ra, ra) * pick<1, 2, 0, 3>(rb, rb);
  return vec(yzx - zxy);
}

template <class Kind>
struct SpatialPackets {
  /// (ω or n, 0).
  Eigen::Vector4f angular = Eigen::Vector4f::Zero();
  /// (v or f, 0).
  Eigen::Vector4f linear = Eigen::Vector4f::Zero();

  /// Read and written as floats 0–3 and 4–5, the same pieces both ways, so that a vector
  /// written here and read back soon after is served from the store buffer.
  static SpatialPackets of(const SpatialVector<Kind>& s) {
    using namespace packet_lanes;
    const Raw low = load(s.data.data());          // ω₀ ω₁ ω₂ v₀
    const Raw high = load_two(s.data.data() + 4);  // v₁ v₂ 0 0
    return {vec(first_three(low)), vec(pick<3, 4, 5, 6>(low, high))};
  }

  SpatialVector<Kind> to_vector() const {
    using namespace packet_lanes;
    const Raw a = raw(angular), l = raw(linear);
    const Raw low = pick<0, 1, 2, 4>(a, l);
    const Raw high = pick<1, 2, 1, 2>(l, l);
    SpatialVector<Kind> s;
    std::memcpy(s.data.data(), &low, 4 * sizeof(float));
    std::memcpy(s.data.data() + 4, &high, 2 * sizeof(float));
    return s;
  }
};

/// m · f summed over the six rows in order, starting from 0: the sum
/// SubspaceAxesViewExt::transpose_mul forms for each axis column.
inline float ordered_dot(const SpatialVector<Motion>& m, const SpatialPackets<Force>& f) {
  float sum = 0.0f;
  sum += m[0] * f.angular[0];
  sum += m[1] * f.angular[1];
  sum += m[2] * f.angular[2];
  sum += m[3] * f.linear[0];
  sum += m[4] * f.linear[1];
  sum += m[5] * f.linear[2];
  return sum;
}

/// The same sum with f read straight from its six floats: a loop that holds f in memory
/// anyway takes each term's factor from there, where a packet's lanes would be taken out
/// one by one through the stack.
inline float ordered_dot(const SpatialVector<Motion>& m, const SpatialVector<Force>& f) {
  float sum = 0.0f;
  sum += m[0] * f[0];
  sum += m[1] * f[1];
  sum += m[2] * f[2];
  sum += m[3] * f[3];
  sum += m[4] * f[4];
  sum += m[5] * f[5];
  return sum;
}

template <class Kind>
SpatialPackets<Kind> operator+(const SpatialPackets<Kind>& a, const SpatialPackets<Kind>& b) {
  return {a.angular + b.angular, a.linear + b.linear};
}
template <class Kind>
SpatialPackets<Kind> operator-(const SpatialPackets<Kind>& a, const SpatialPackets<Kind>& b) {
  return {a.angular - b.angular, a.linear - b.linear};
}
template <class Kind>
SpatialPackets<Kind> operator*(float s, const SpatialPackets<Kind>& a) {
  return {s * a.angular, s * a.linear};
}

/// Motion cross product v × m of v = (ω₁; v₁) and m = (ω₂; v₂):
///   angular = ω₁ × ω₂,  linear = ω₁ × v₂ + v₁ × ω₂.
inline SpatialPackets<Motion> cross_motion(const SpatialPackets<Motion>& v, const SpatialPackets<Motion>& m) {
  return {cross_packets(v.angular, m.angular), cross_packets(v.angular, m.linear) + cross_packets(v.linear, m.angular)};
}
inline SpatialVector<Motion> cross_motion(const SpatialVector<Motion>& v, const SpatialVector<Motion>& m) {
  return cross_motion(SpatialPackets<Motion>::of(v), SpatialPackets<Motion>::of(m)).to_vector();
}

/// Force cross product v ×* f of v = (ω; u) and f = (n; f):
///   angular = ω × n + u × f,  linear = ω × f.
inline SpatialPackets<Force> cross_force(const SpatialPackets<Motion>& v, const SpatialPackets<Force>& f) {
  return {cross_packets(v.angular, f.angular) + cross_packets(v.linear, f.linear), cross_packets(v.angular, f.linear)};
}
inline SpatialVector<Force> cross_force(const SpatialVector<Motion>& v, const SpatialVector<Force>& f) {
  return cross_force(SpatialPackets<Motion>::of(v), SpatialPackets<Force>::of(f)).to_vector();
}

}  // namespace velkora_math::spatial::spatial_vec
