#pragma once

// y ← w·x, y ← y + w·x and two such additions in turn over n contiguous values: four at a
// time as one packet, then the rest one by one. Each value gets the same scalar operations
// either way, so the bits do not depend on where the packets fall. x and y must not overlap.
// Always inlined: the callers' loops call them once per matrix column, mostly on a few
// packets.

#include <cstdint>

#include <Eigen/Core>

namespace algebra_sparse::detail {

template <class T>
using Packet4 = Eigen::Matrix<T, 4, 1>;

template <class T>
[[gnu::always_inline]] inline void scale_to(T w, const T* x, T* y, std::uint64_t n) {
  std::uint64_t i = 0;
  for (; i + 4 <= n; i += 4) Eigen::Map<Packet4<T>>(y + i) = w * Eigen::Map<const Packet4<T>>(x + i);
  for (; i < n; ++i) y[i] = w * x[i];
}

template <class T>
[[gnu::always_inline]] inline void add_scaled(T w, const T* x, T* y, std::uint64_t n) {
  std::uint64_t i = 0;
  for (; i + 4 <= n; i += 4) Eigen::Map<Packet4<T>>(y + i) += w * Eigen::Map<const Packet4<T>>(x + i);
  for (; i < n; ++i) y[i] = y[i] + w * x[i];
}

/// y ← (y + v·x) + w·z: add_scaled(v, x) then add_scaled(w, z), the same operations on each
/// value, with y read and written once. x and z must not overlap y.
template <class T>
[[gnu::always_inline]] inline void add_scaled_pair(T v, const T* x, T w, const T* z, T* y, std::uint64_t n) {
  std::uint64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Eigen::Map<Packet4<T>> out(y + i);
    out = (out + v * Eigen::Map<const Packet4<T>>(x + i)) + w * Eigen::Map<const Packet4<T>>(z + i);
  }
  for (; i < n; ++i) y[i] = (y[i] + v * x[i]) + w * z[i];
}

}  // namespace algebra_sparse::detail
