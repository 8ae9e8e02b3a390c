#pragma once

// Whether the kernels written for 256-bit vectors (AVX2) run on this processor.
//
// The build targets baseline x86-64. A kernel that gains from eight-float packets is
// compiled for AVX2 on its own (`[[gnu::target("avx2")]]`) beside its baseline form and
// chosen at run time. Both forms do per lane exactly the same operations in the same
// order (no fused multiply-add, every sum in the baseline's order), so results never
// depend on the choice. TARVEN_SIMD=baseline keeps to the baseline kernels, so that the
// two can be compared on one machine.


namespace tarven_utils {

/// The choice from its two inputs: the processor has AVX2 and TARVEN_SIMD is not
/// "baseline" (unset, or any other value).
bool wide_vectors_chosen(bool processor_has_avx2, const char* simd_setting);

/// `wide_vectors_chosen` for this processor and the process's TARVEN_SIMD, read once.
bool has_wide_vectors();

}  // namespace tarven_utils
