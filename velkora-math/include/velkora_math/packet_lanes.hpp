#pragma once

// Loads and lane shuffles of 4-float packets (Eigen::Vector4f), compiled to whole-register
// moves and shuffles. Building a packet from scalars instead goes through memory: the
// compiler writes the floats one by one and reads them back as one 16-byte load, which
// the CPU cannot serve from its store buffer and stalls on.

#include <cstring>

#include <Eigen/Core>

#include "tarven_utils/x86_lanes.hpp"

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

/// (p₀, p₁, 0, 0): the two floats at p … p+1 (the bytes of two floats), as one 8-byte
/// load into a zeroed packet (GCC builds Raw{p₀, p₁, 0, 0} through a general register and
/// the stack).
inline Raw load_two(const void* p) {
  double both;
  std::memcpy(&both, p, sizeof both);
  return _mm_castpd_ps(_mm_set_sd(both));
}

/// (x, y, z, 0), built in registers.
inline Raw of_three(float x, float y, float z) { return Raw{x, y, z, 0.0f}; }

namespace detail {

/// shufps of (x, y) by `Mask`. Without optimisation GCC's _mm_shuffle_ps is a macro, whose
/// arguments the commas of template arguments would split; inlined, this is the one shuffle.
template <int Mask>
inline Raw shuffle(const Raw& x, const Raw& y) {
  return _mm_shuffle_ps(x, y, Mask);
}

/// A packet holding lanes A and B of (x, y) (index 0–3 a lane of x, 4–7 of y): x or y
/// itself when both come from it, else one shuffle giving (A, A, B, B).
template <int A, int B>
inline Raw pair_of(const Raw& x, const Raw& y) {
  if constexpr (A / 4 == B / 4) {
    return A < 4 ? x : y;
  } else {
    return shuffle<_MM_SHUFFLE(B % 4, B % 4, A % 4, A % 4)>(A < 4 ? x : y, B < 4 ? x : y);
  }
}

/// Where pair_of<A, B> holds lane A (first) and lane B (second).
template <int A, int B>
inline constexpr int kPairLanes[2] = {A / 4 == B / 4 ? A % 4 : 0, A / 4 == B / 4 ? B % 4 : 2};

/// Whether (L0, L1, L2, L3) interleaves the low or high halves of x and y (unpcklps, unpckhps).
template <int L0, int L1, int L2, int L3>
inline constexpr bool kUnpacks = L1 == L0 + 4 - 8 * (L0 / 4) && L2 == L0 + 1 && L3 == L1 + 1 && L0 % 4 % 2 == 0 &&
                                 L0 % 4 < 3;

}  // namespace detail

/// Lanes picked from (x, y): index 0–3 is a lane of x, 4–7 a lane of y. At most three
/// shuffles: GCC lowers many two-packet picks for SSE2 lane by lane, through general
/// registers or the stack (e.g. (x₀, x₁, x₂, y₀) as four scalar moves).
template <int L0, int L1, int L2, int L3>
inline Raw pick(const Raw& x, const Raw& y) {
  if constexpr (detail::kUnpacks<L0, L1, L2, L3>) {
    return __builtin_shuffle(x, y, Picks{L0, L1, L2, L3});
  } else {
    constexpr int low0 = detail::kPairLanes<L0, L1>[0], low1 = detail::kPairLanes<L0, L1>[1];
    constexpr int high0 = detail::kPairLanes<L2, L3>[0], high1 = detail::kPairLanes<L2, L3>[1];
    return detail::shuffle<_MM_SHUFFLE(high1, high0, low1, low0)>(detail::pair_of<L0, L1>(x, y),
                                                                  detail::pair_of<L2, L3>(x, y));
  }
}

/// (x₀, x₁, x₂, 0).
inline Raw first_three(const Raw& x) { return pick<0, 1, 2, 4>(x, Raw{}); }

/// Lane L of x in all four lanes, one shuffle of the packet. Taking the lane out as a float
/// instead (v[L] on an Eigen vector) can keep the whole vector in memory.
template <int L>
inline Raw broadcast(const Raw& x) {
  return pick<L, L, L, L>(x, x);
}

}  // namespace velkora_math::packet_lanes
