#pragma once

// W consecutive rows of one column of a double matrix as one packet: two doubles (SSE2,
// NEON), four (AVX2) or eight (AVX-512), each row's arithmetic in its own lane, so that a
// packet form keeps the bits of the row-by-row loop.

#include <cstdint>
#include <cstring>

namespace tarvensim_core::pipeline::inertia_force::double_rows {

template <std::uint64_t W>
struct PacketOf;
template <>
struct PacketOf<2> {
  using type = double __attribute__((vector_size(16)));
};
template <>
struct PacketOf<4> {
  using type = double __attribute__((vector_size(32)));
};
template <>
struct PacketOf<8> {
  using type = double __attribute__((vector_size(64)));
};

template <std::uint64_t W>
using Packet = typename PacketOf<W>::type;

/// Taken by reference: a wide packet passed by value would change the baseline form's ABI.
template <std::uint64_t W>
[[gnu::always_inline]] inline void load(Packet<W>& p, const double* from) {
  std::memcpy(&p, from, sizeof(p));
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void store(double* to, const Packet<W>& p) {
  std::memcpy(to, &p, sizeof(p));
}

}  // namespace tarvensim_core::pipeline::inertia_force::double_rows
