/*
 * Checks the arithmetic that places the window title, its separator and a path in the title bar,
 * using plain numbers in place of measured text. title_area picks the horizontal span the text may
 * use, and layout_title positions the pieces within such a span. The tests call the two
 * separately, so a failure points at one of them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/title_bar/title_layout.hpp"

namespace velkora_editor_test {
namespace {

using app_framework::tiles::Rect;
using velkora_editor::title_bar::layout_title;
using velkora_editor::title_bar::title_area;
using velkora_editor::title_bar::TitleLayout;

TEST(TitleText, PiecesAreCentredWhileTheyFitAndTheEndOfALongPathStaysVisible) {
  // Area 100..300; title 40, " - " 10, "…" 8.
  struct Case {
    const char* name;
    std::optional<float> path;
    TitleLayout expected;
  };
  // Case two is 40 + 10 + 50 = 100 wide in an area of 200, so it starts at 150. In case three the
  // path begins at 300 - 400 = -100 so that its end meets the right edge, and is clipped from 158,
  // just after the ellipsis. Case four fills the 200 exactly, which still counts as fitting.
  const Case cases[] = {
      {"title alone, centred", std::nullopt, {180, std::nullopt, std::nullopt, std::nullopt, 0}},
      {"title, separator and path centred together", 50.0f, {150, 190, std::nullopt, 200, 200}},
      {"a long path: the ellipsis, then the path's end at the right", 400.0f, {100, 140, 150, -100, 158}},
      {"the path just fits after the separator", 150.0f, {100, 140, std::nullopt, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TitleLayout got = layout_title(100, 300, {40, 10, c.path, 8});
    EXPECT_FLOAT_EQ(got.title_x, c.expected.title_x);
    // The optional positions are compared exactly, which works because the inputs give whole
    // numbers.
    EXPECT_EQ(got.separator_x, c.expected.separator_x);
    EXPECT_EQ(got.ellipsis_x, c.expected.ellipsis_x);
    EXPECT_EQ(got.path_x, c.expected.path_x);
    // Without a path the clip position has no meaning, so the 0 in the first case is just a
    // filler.
    if (got.path_x) {
      EXPECT_FLOAT_EQ(got.path_clip_x, c.expected.path_clip_x);
    }
  }
}

TEST(TitleText, WhenNotEvenTheEllipsisFitsOnlyTitleAndSeparatorArePainted) {
  // Area 100..155: the separator ends at 150, 5 left, the ellipsis is 8.
  const TitleLayout got = layout_title(100, 155, {40, 10, 300.0f, 8});
  EXPECT_FLOAT_EQ(got.title_x, 100);
  EXPECT_EQ(got.separator_x, 140.0f);
  EXPECT_EQ(got.ellipsis_x, std::nullopt);
  EXPECT_EQ(got.path_x, std::nullopt);
  // Nothing left after the separator at all.
  EXPECT_EQ(layout_title(100, 150, {40, 10, 300.0f, 8}).path_x, std::nullopt);
}

TEST(TitleArea, TheCentralHalfLimitedToRightMinus132WhenUndecoratedAndWindowed) {
  const velkora_editor::style::EditorStyle style;
  const Rect content{{78, 0}, {562, 34}};  // a 640 wide bar inside its insets
  struct Case {
    bool undecorated, windowed;
    float left, right;
  };
  // The content is 484 wide around 320, so its central half is 199 to 441. With both flags set the
  // right edge is capped at 562 - 132 = 430, while the left edge stays, leaving the area off
  // centre.
  const Case cases[] = {
      {false, true, 199, 441},
      {true, false, 199, 441},
      {true, true, 199, 430},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.undecorated << c.windowed);
    const Rect area = title_area(content, c.undecorated, c.windowed, style);
    EXPECT_FLOAT_EQ(area.min.x, c.left);
    EXPECT_FLOAT_EQ(area.max.x, c.right);
    EXPECT_FLOAT_EQ(area.min.y, 0);
    EXPECT_FLOAT_EQ(area.max.y, 34);
  }
  // Too narrow for the buttons: the area shrinks to nothing, never below.
  const Rect narrow = title_area(Rect{{0, 0}, {140, 34}}, true, true, style);
  // The central half would be 35 to 105, but the cap is 140 - 132 = 8, left of the start.
  EXPECT_FLOAT_EQ(narrow.width(), 0);
}

}  // namespace
}  // namespace velkora_editor_test
