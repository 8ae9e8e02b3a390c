// The joint row's caption and the range its bar runs over.

#include "tarvenapp/ui/joint/joint_row.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvenapp::ui::joint {
namespace {

// Runs two functions behind a joint's row through tables of cases: joint_value_text, which turns a
// position and its two bounds into the caption, and joint_bar_range, which gives the two ends of
// the bar. Both tables hold infinite, reversed and NaN bounds. The caption prints such bounds as
// stored, while the bar falls back to the whole line.
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(JointRow, TheCaptionIsThePositionWithThreeDecimalsAndTheStoredBoundsWithTwo) {
  struct Case {
    float position, lower, upper;
    const char* text;
  };
  for (const Case& c : {Case{0.0f, -inf, inf, "0.000 [-inf~inf]"}, Case{0.5f, -1.0f, 2.0f, "0.500 [-1.00~2.00]"},
                        Case{-0.25f, 2.0f, 1.0f, "-0.250 [2.00~1.00]"},
                        Case{1.0f, std::nanf(""), 1.0f, "1.000 [nan~1.00]"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(joint_value_text(c.position, c.lower, c.upper), c.text);
  }
}

TEST(JointRow, ABarRunsOverTheJointsRangeOrTheWholeLineWhenNoBarCouldCoverIt) {
  struct Case {
    float lower, upper, bar_lower, bar_upper;
  };
  const float nan = std::nanf("");
  // Equal ends such as (1, 1) are kept, but (2, 1) or a NaN at either end widens to (-inf, inf).
  // No expected end is NaN, which EXPECT_EQ could not match.
  for (const Case& c : {Case{-1.0f, 2.0f, -1.0f, 2.0f}, Case{1.0f, 1.0f, 1.0f, 1.0f}, Case{-inf, inf, -inf, inf},
                        Case{2.0f, 1.0f, -inf, inf}, Case{nan, 1.0f, -inf, inf}, Case{0.0f, nan, -inf, inf}}) {
    SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper);
    const auto [lower, upper] = joint_bar_range(c.lower, c.upper);
    EXPECT_EQ(lower, c.bar_lower);
    EXPECT_EQ(upper, c.bar_upper);
  }
}

}  // namespace
}  // namespace tarvenapp::ui::joint
