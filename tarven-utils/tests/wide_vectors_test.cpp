#include "tarven_utils/wide_vectors.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WideVectors, ChosenOnlyWithAvx2AndNotSetToBaseline) {
  struct Case {
    bool avx2;
    const char* setting;
    bool chosen;
  };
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
  for (const Case& c :
       {Case{true, true, nullptr, true}, Case{true, true, "", true}, Case{true, true, "wide", true},
        Case{true, true, "baseline", false}, Case{true, true, "avx2", false}, Case{true, true, "avx2 ", true},
        Case{true, false, nullptr, false}, Case{false, true, nullptr, false}}) {
    EXPECT_EQ(tarven_utils::widest_vectors_chosen(c.avx2, c.avx512f, c.setting), c.chosen)
        << c.avx2 << c.avx512f << " '" << (c.setting ? c.setting : "(unset)") << "'";
  }
}

}  // namespace
