#pragma once

// Loads and lane shuffles of 4-float packets (Eigen::Vector4f), compiled to whole-register
// moves and shuffles. Building a packet from scalars instead goes through memory: the
// compiler writes the floats one by one and reads them back as one 16-byte load, which
// the CPU cannot serve from its store buffer and stalls on.

#include <cstring>

#include <Eigen/Core>

namespace velkora_math::packet_lanes {

using Raw = float __attribute__((vector_size(16)));
using Picks = int __attribute__((vector_size(16)));

inline Raw raw(const Eigen::Vector4f& v) {
  Raw r;
  std::memcpy(&r, v.data(), sizeof r);
  return r;
}

inline Eigen::Vector4f vec(const Raw& r) {
  Eigen::Vector4f v;
  std::memcpy(v.data(), &r, sizeof r);
  return v;
}

/// The four floats at p … p+3 (any alignment; all four must lie inside the object read).
inline Raw load(const float* p) {
  Raw r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

/// (p₀, p₁, 0, 0): the two floats at p … p+1 (two scalar loads: a copy into a zeroed
/// packet would be made through memory).
inline Raw load_two(const float* p) { return Raw{p[0], p[1], 0.0f, 0.0f}; }

/// (x, y, z, 0), built in registers.
inline Raw of_three(float x, float y, float z) { return Raw{x, y, z, 0.0f}; }

/// Lanes picked from (x, y): index 0–3 is a lane of x, 4–7 a lane of y.
template <int L0, int L1, int L2, int L3>
inline Raw pick(const Raw& x, const Raw& y) {
  return __builtin_shuffle(x, y, Picks{L0, L1, L2, L3});
}

/// (x₀, x₁, x₂, 0).
inline Raw first_three(const Raw& x) { return pick<0, 1, 2, 4>(x, Raw{}); }

}  // namespace velkora_math::packet_lanes
