#pragma once

// W consecutive rows of one column of a column-major float matrix as one packet: each row's
// sum carried in its own lane, so that a packet form keeps the bits of the row-by-row loop.

#include <cstdint>
#include <cstring>

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton::column_packet {

template <std::uint64_t W>
struct PacketOf;
template <>
struct PacketOf<4> {
  using type = float __attribute__((vector_size(16)));
};
template <>
struct PacketOf<8> {
  using type = float __attribute__((vector_size(32)));
};

template <std::uint64_t W>
using Packet = typename PacketOf<W>::type;

/// Taken by reference: a 32-byte packet passed by value would change the ABI of the
/// baseline form.
template <std::uint64_t W>
[[gnu::always_inline]] inline void load(Packet<W>& p, const float* from) {
  std::memcpy(&p, from, sizeof(p));
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void store(float* to, const Packet<W>& p) {
  std::memcpy(to, &p, sizeof(p));
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton::column_packet
