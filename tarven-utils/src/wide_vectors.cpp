/*
 * Chooses whether the wider vector code may run by combining what the processor reports with the
 * TARVEN_SIMD environment variable. The two public predicates depend only on their arguments; the
 * detail functions feed them the real inputs, publish the answer in a shared flag and return it.
 */
#include "tarven_utils/wide_vectors.hpp"

#include <cstdlib>
#include <string_view>

namespace tarven_utils {

namespace {

#if defined(__x86_64__)
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
bool cpu_has_avx512f() { return __builtin_cpu_supports("avx512f"); }
#else
bool cpu_has_avx2() { return false; }
bool cpu_has_avx512f() { return false; }
#endif

}  // namespace

bool wide_vectors_chosen(bool processor_has_avx2, const char* simd_setting) {
  return processor_has_avx2 && (simd_setting == nullptr || std::string_view(simd_setting) != "baseline");
}

bool detail::make_wide_choice() {
  // Computed once, even when several threads arrive together, so changing the variable later has
  // no effect.
  static const bool chosen = wide_vectors_chosen(cpu_has_avx2(), std::getenv("TARVEN_SIMD"));
  wide_choice.store(chosen ? 1 : 0, std::memory_order_relaxed);
  return chosen;
}

// "avx2" turns off only this choice, while "baseline" turns off both, through wide_vectors_chosen.
bool widest_vectors_chosen(bool processor_has_avx2, bool processor_has_avx512f, const char* simd_setting) {
  return processor_has_avx512f && wide_vectors_chosen(processor_has_avx2, simd_setting) &&
         (simd_setting == nullptr || std::string_view(simd_setting) != "avx2");
}

bool detail::make_widest_choice() {
  static const bool chosen = widest_vectors_chosen(cpu_has_avx2(), cpu_has_avx512f(), std::getenv("TARVEN_SIMD"));
  widest_choice.store(chosen ? 1 : 0, std::memory_order_relaxed);
  return chosen;
}

}  // namespace tarven_utils
