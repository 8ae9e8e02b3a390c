#pragma once

// y ← w₀·x₀ + w₁·x₁ + … over n contiguous values: the first term a product (so a −0 of it
// stays −0), the others added one after the other in the order given. Four values at a time
// are held in one packet through all the terms and stored once, rather than y being read and
// written back for every term; each value gets the same scalar operations either way, so the
// bits do not depend on where the packets fall. Always inlined: the callers' loops call it
// once per matrix column, mostly on a few packets.

#include <cstdint>

#include <Eigen/Core>

namespace algebra_sparse::detail {

template <class T>
using Packet4 = Eigen::Matrix<T, 4, 1>;

/// `terms(add)` calls add(w, x) for the terms after the first, in order; it is called once
/// per group of rows. The rows past the last full packet are formed in the packet ending at
/// n, which overlaps the one before it (its values are formed again, to the same bits), or
/// one by one when n < 4. No x may overlap y.
template <class T, class Terms>
[[gnu::always_inline]] inline void combine_columns(std::uint64_t n, T w0, const T* x0, Terms&& terms, T* y) {
  using Column = Eigen::Map<const Packet4<T>>;
  if (n < 4) {
    for (std::uint64_t i = 0; i < n; ++i) {
      T sum = w0 * x0[i];
      terms([&](T w, const T* x) { sum = sum + w * x[i]; });
      y[i] = sum;
    }
    return;
  }
  std::uint64_t i = 0;
  // Two packets per pass: two independent sums per term, one walk over the terms.
  for (; i + 8 <= n; i += 8) {
    Packet4<T> low = w0 * Column(x0 + i);
    Packet4<T> high = w0 * Column(x0 + i + 4);
    terms([&](T w, const T* x) {
      low = low + w * Column(x + i);
      high = high + w * Column(x + i + 4);
    });
    Eigen::Map<Packet4<T>>(y + i) = low;
    Eigen::Map<Packet4<T>>(y + i + 4) = high;
  }
  // Then the packet after them, and the one ending at n (overlapping the one before) for the rest.
  while (i < n) {
    const std::uint64_t at = i + 4 <= n ? i : n - 4;
    Packet4<T> sum = w0 * Column(x0 + at);
    terms([&](T w, const T* x) { sum = sum + w * Column(x + at); });
    Eigen::Map<Packet4<T>>(y + at) = sum;
    i = at + 4;
  }
}

}  // namespace algebra_sparse::detail
