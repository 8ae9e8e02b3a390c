/*
 * Checks, row by row, how CPU features and a setting string together decide whether wide or widest
 * vector code is chosen; off x86-64, a further test expects neither to be available.
 */
#include "tarven_utils/wide_vectors.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WideVectors, ChosenOnlyWithAvx2AndNotSetToBaseline) {
  struct Case {
    bool avx2;
    const char* setting;
    bool chosen;
  };
  // The setting must match exactly: "baseline" turns the wide form off, while "baseline " with a
  // trailing space leaves it on, as an unset or empty setting does.
  for (const Case& c :
       {Case{true, nullptr, true}, Case{true, "", true}, Case{true, "wide", true}, Case{true, "avx2", true},
        Case{true, "baseline", false}, Case{true, "baseline ", true}, Case{false, nullptr, false},
        Case{false, "wide", false}}) {
    EXPECT_EQ(tarven_utils::wide_vectors_chosen(c.avx2, c.setting), c.chosen)
        << c.avx2 << " '" << (c.setting ? c.setting : "(unset)") << "'";
  }
}

TEST(WideVectors, WidestChosenOnlyWithAvx512AndNotKeptToBaselineOrAvx2) {
  struct Case {
    bool avx2;
    bool avx512f;
    const char* setting;
    bool chosen;
  };
  // "avx2" rules out the widest form here, though the test above still expects the wide one for
  // it. AVX-512F without AVX2 is not enough.
  for (const Case& c :
       {Case{true, true, nullptr, true}, Case{true, true, "", true}, Case{true, true, "wide", true},
        Case{true, true, "baseline", false}, Case{true, true, "avx2", false}, Case{true, true, "avx2 ", true},
        Case{true, false, nullptr, false}, Case{false, true, nullptr, false}}) {
    EXPECT_EQ(tarven_utils::widest_vectors_chosen(c.avx2, c.avx512f, c.setting), c.chosen)
        << c.avx2 << c.avx512f << " '" << (c.setting ? c.setting : "(unset)") << "'";
  }
}

#if !defined(__x86_64__)
// Elsewhere (arm64: NEON, 128 bits) the baseline forms run, whatever TARVEN_SIMD says.
TEST(WideVectors, NeverChosenOffX86) {
  EXPECT_FALSE(tarven_utils::has_wide_vectors());
  EXPECT_FALSE(tarven_utils::has_widest_vectors());
}
#endif

}  // namespace
