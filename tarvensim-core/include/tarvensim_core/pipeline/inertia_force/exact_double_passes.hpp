#pragma once

// Passes over runs of doubles whose every entry is one exact IEEE operation (a quotient, a
// magnitude, a move), in the widest packets the processor takes: the width never shows in
// the bits. The divider takes a packet of eight as fast as one of two, so a run's quotients
// in AVX-512 cost a quarter of SSE2's.

#include <cstdint>
#include <optional>

namespace tarvensim_core::pipeline::inertia_force {

/// to_i = from_i / divisor for the n entries (`to` may be `from`).
void divide_run(const double* from, std::uint64_t n, double divisor, double* to);

/// to = fromᵀ for the n × n column-major `from` (`to` apart from it): 8 × 8 tiles transposed
/// in registers where the processor has AVX-512, which reads and writes whole columns of a
/// tile where entry by entry every read of a column of `to` crosses `from`'s rows.
void transpose_square(const double* from, std::uint64_t n, double* to);

/// The largest |x_i| of the n entries (0 for none), or nothing where one is not finite.
std::optional<double> largest_finite_magnitude(const double* x, std::uint64_t n);

}  // namespace tarvensim_core::pipeline::inertia_force
