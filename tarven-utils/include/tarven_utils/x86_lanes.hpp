#pragma once

// The x86 intrinsics (`__m128`, `_mm_add_ps`, `__m256`, ...) on every processor, so that each
// kernel keeps one source. On x86-64 this is <immintrin.h> itself and the code compiles to
// what it always did. Elsewhere SIMD Everywhere (SIMDe) defines the same names over the
// processor's own vectors: on arm64 a 128-bit intrinsic becomes one NEON instruction or a
// short sequence of them, a 256-bit one two halves.
//
// SIMDe rather than a vector library of its own kind (Highway, say): those name their own
// operations, and every kernel would be written again for them; the kernels here fix their
// order of operations lane by lane, and a second source per kernel would have to be kept
// to the same bits by hand.
//
// Every form must give the x86 bits, lane by lane. What the kernels use maps so on arm64
// (AArch64 NEON, round to nearest, no flush to zero):
// - add, sub, mul, div and sqrt are the single IEEE operations (fadd, fsub, fmul, fdiv,
//   fsqrt), never a reciprocal estimate with refinement steps (SIMDe's 32-bit ARM form)
//   and never fused: SIMDe writes no fma for them, and -ffp-contract=off keeps the
//   compiler from contracting a mul and an add it inlines side by side.
// - min and max are x86's "a < b ? a : b" (a > b for max): the second operand on a NaN or
//   on two zeros, built from a compare and a select, not NEON's fmin/fmax, which differ
//   there. SIMDe keeps those forms unless its fast-NaN mode is on, which is refused below.
// - compares, bit operations, shuffles, blends, masked loads and stores, movemask and the
//   lane moves are exact by nature.
// The kernels use no approximate intrinsic (rcp, rsqrt), whose values differ between x86
// and NEON. A new NaN (0/0, inf − inf) is where the two still differ, in scalar code as
// much as in vectors: x86 makes it negative, arm64 positive.
//
// The 256-bit kernels compile here too, on two NEON registers a packet, but do not run:
// arm64 has no wider vectors than its 128 bits, so `has_wide_vectors` is false there.

#if defined(__x86_64__)
#include <immintrin.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#define SIMDE_NO_FAST_MATH
#define SIMDE_NO_FAST_NANS
#include <simde/x86/avx2.h>
#if defined(SIMDE_FAST_NANS) || defined(SIMDE_FAST_MATH)
#error "the x86 lanes need SIMDe's exact NaN handling (no -ffast-math, no -ffinite-math-only)"
#endif
#endif
