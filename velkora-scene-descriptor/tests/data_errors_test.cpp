// Texts of the content errors shared by the document readers.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string_view>

#include "velkora_scene_descriptor/serde/data_errors.hpp"

namespace {

using namespace velkora_scene_descriptor::serde;

// Fixes the exact wording of content errors and the way numbers appear inside them. Most helpers
// return an error object whose `message()` gives the text, while `length_text` and
// `shortest_float_text` give text directly. Reader tests compare complete messages, so a change of
// wording here would show up there as well.
TEST(DataErrors, FloatsInTheirShortestForm) {
  // The rows sit on both sides of the switch to exponent form: 1e15 and 0.00001 are written out,
  // 1e16 and 1e-6 are not. Whole numbers keep a trailing ".0", and negative zero keeps its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1.5, "1.5"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_float_text(c.value), c.text);
  }
}

TEST(DataErrors, Messages) {
  // The number of known names picks the phrasing: one stands alone, two are joined by "or", and
  // three become a list after "one of".
  constexpr std::array<std::string_view, 1> one = {"Only"};
  constexpr std::array<std::string_view, 2> two = {"Aabb", "InertiaBox"};
  constexpr std::array<std::string_view, 3> three = {"Grid", "Rings", "Explicit"};
  EXPECT_EQ(unknown_variant("x", one).message(), "unknown variant `x`, expected `Only`");
  EXPECT_EQ(unknown_variant("x", two).message(), "unknown variant `x`, expected `Aabb` or `InertiaBox`");
  EXPECT_EQ(unknown_variant("x", three).message(), "unknown variant `x`, expected one of `Grid`, `Rings`, `Explicit`");
  EXPECT_EQ(invalid_type(found::string("a\"b\\"), "f32").message(), R"(invalid type: string "a\"b\\", expected f32)");
  EXPECT_EQ(invalid_value(found::integer(std::int64_t{-1}), "u32").message(), "invalid value: integer `-1`, expected u32");
  // The ".0" stays visible, which tells a reader why 2.0 was refused where an integer was wanted.
  EXPECT_EQ(invalid_type(found::floating(2.0), "u32").message(), "invalid type: floating point `2.0`, expected u32");
  EXPECT_EQ(invalid_type(found::boolean(false), "f32").message(), "invalid type: boolean `false`, expected f32");
  // A count of 1 gives the singular "element".
  EXPECT_EQ(length_text("struct Extension", 1), "struct Extension with 1 element");
  EXPECT_EQ(length_text("struct variant LidarPattern::Grid", 4), "struct variant LidarPattern::Grid with 4 elements");
  EXPECT_EQ(missing_field("k").message(), "missing field `k`");
  EXPECT_EQ(duplicate_field("k").message(), "duplicate field `k`");
  // Column 0 is printed as it is. The extra parentheses keep the macro from splitting the braces
  // at their commas.
  EXPECT_EQ((ReadError{"trailing characters", 2, 0}).message(), "trailing characters at line 2 column 0");
}

}  // namespace
