#pragma once

// Four doubles as one vector, and a 4 × 4 tile of them transposed in registers: the
// long-chain kernels copy and mirror n × n blocks a tile at a time, so that both the
// reads and the writes run four values down a column.

#include <cstdint>

namespace tarvensim_core::algorithm {

/// Four doubles (one AVX2 register; two SSE ones in a baseline build).
using DoubleQuad = double __attribute__((vector_size(32)));

/// out[j][k] = in[k][j] for j, k < 4.
[[gnu::always_inline]] inline void transpose_quads(const DoubleQuad (&in)[4], DoubleQuad (&out)[4]) {
  using Order = std::int64_t __attribute__((vector_size(32)));
  const DoubleQuad t0 = __builtin_shuffle(in[0], in[1], Order{0, 4, 2, 6});
  const DoubleQuad t1 = __builtin_shuffle(in[0], in[1], Order{1, 5, 3, 7});
  const DoubleQuad t2 = __builtin_shuffle(in[2], in[3], Order{0, 4, 2, 6});
  const DoubleQuad t3 = __builtin_shuffle(in[2], in[3], Order{1, 5, 3, 7});
  out[0] = __builtin_shuffle(t0, t2, Order{0, 1, 4, 5});
  out[1] = __builtin_shuffle(t1, t3, Order{0, 1, 4, 5});
  out[2] = __builtin_shuffle(t0, t2, Order{2, 3, 6, 7});
  out[3] = __builtin_shuffle(t1, t3, Order{2, 3, 6, 7});
}

}  // namespace tarvensim_core::algorithm
