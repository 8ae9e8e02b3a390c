#pragma once

// Whether the kernels written for wider vectors run on this processor.
//
// The build targets baseline x86-64. A kernel that gains from eight-float packets is
// compiled for AVX2 on its own (`TARVEN_TARGET_AVX2`) beside its baseline form and
// chosen at run time; a few whose work is long runs of doubles have a form for 512-bit
// vectors (AVX-512F, `TARVEN_TARGET_AVX512`) too. Every form does per lane exactly the
// same operations in the same order (no fused multiply-add, every sum in the baseline's
// order), so results never depend on the choice. TARVEN_SIMD=baseline keeps to the
// baseline kernels and TARVEN_SIMD=avx2 to those of AVX2 at most, so that the forms can be
// compared on one machine.
//
// On arm64 the baseline forms run: NEON holds two doubles or four floats a register, the
// width of SSE2. The wider forms still compile there (through tarven_utils/x86_lanes.hpp,
// with the two target attributes empty) and are never chosen.

#include <atomic>

#if defined(__x86_64__)
#define TARVEN_TARGET_AVX2 __attribute__((target("avx2")))
#define TARVEN_TARGET_AVX512 __attribute__((target("avx2,avx512f")))
#else
#define TARVEN_TARGET_AVX2
#define TARVEN_TARGET_AVX512
#endif

namespace tarven_utils {

/// The choice from its two inputs: the processor has AVX2 and TARVEN_SIMD is not
/// "baseline" (unset, or any other value).
bool wide_vectors_chosen(bool processor_has_avx2, const char* simd_setting);

/// The choice of the 512-bit forms: the processor has AVX2 and AVX-512F and TARVEN_SIMD is
/// neither "baseline" nor "avx2".
bool widest_vectors_chosen(bool processor_has_avx2, bool processor_has_avx512f, const char* simd_setting);

namespace detail {
/// Each choice once made, 1 or 0, and −1 before: constant-initialised, so that the reads
/// after the first (a step of a small model makes several) take neither a call nor a
/// static's guard.
inline std::atomic<signed char> wide_choice{-1};
inline std::atomic<signed char> widest_choice{-1};
/// Makes the choice (once in the process) and notes it.
bool make_wide_choice();
bool make_widest_choice();
}  // namespace detail

/// `wide_vectors_chosen` for this processor and the process's TARVEN_SIMD, read once.
inline bool has_wide_vectors() {
  const signed char made = detail::wide_choice.load(std::memory_order_relaxed);
  return made >= 0 ? made != 0 : detail::make_wide_choice();
}

/// `widest_vectors_chosen` for this processor and the process's TARVEN_SIMD, read once.
inline bool has_widest_vectors() {
  const signed char made = detail::widest_choice.load(std::memory_order_relaxed);
  return made >= 0 ? made != 0 : detail::make_widest_choice();
}

}  // namespace tarven_utils
