#pragma once

// Spatial vectors held as two 4-float packets, for the passes over a link tree that carry
// vectors through many transforms: each 3-vector is one packet (the fourth lane 0), so that
// products and cross products run on packets and results are written with whole-packet
// stores (writing three floats and reading them back as one wider load stalls the CPU).
//
// Every operation here performs, lane by lane, the scalar operations of the Eigen expression
// it stands for, in the same order (see Mat3Columns), so results equal those of the
// SpatialVector forms bit for bit.

#include <cstring>

#include <Eigen/Core>

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace velkora_math::spatial::spatial_vec {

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

}  // namespace velkora_math::spatial::spatial_vec
