#include "tarven_utils/wide_vectors.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WideVectors, ChosenOnlyWithAvx2AndNotSetToBaseline) {
  struct Case {
    bool avx2;
    const char* setting;
    bool chosen;
  };
  for (const Case& c : {Case{true, nullptr, true}, Case{true, "", true}, Case{true, "wide", true},
                        Case{true, "baseline", false}, Case{true, "baseline ", true}, Case{false, nullptr, false},
                        Case{false, "wide", false}}) {
    EXPECT_EQ(tarven_utils::wide_vectors_chosen(c.avx2, c.setting), c.chosen)
        << c.avx2 << " '" << (c.setting ? c.setting : "(unset)") << "'";
  }
}

}  // namespace
