/*
 * Checks the parsers from text to value, the splitting of lists and the wording of the reader's
 * errors. The parsers answer a refused text with an empty optional and give no reason.
 * `is_number_text` supplies the missing distinction between a number out of range and text that is
 * no number.
 */
#include "mjcf_parser/de_wrap/scalar.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mjcf_parser::de_wrap;

TEST(Scalar, Integers) {
  EXPECT_EQ(parse_u8(" 12 \n"), 12);
  EXPECT_EQ(parse_u8("+7"), 7);
  EXPECT_EQ(parse_u8("255"), 255);
  EXPECT_EQ(parse_u8("300"), std::nullopt);
  // The unsigned parser refuses a minus sign as such: even `-0`, whose value would fit, is
  // rejected.
  EXPECT_EQ(parse_u8("-7"), std::nullopt);
  EXPECT_EQ(parse_u8("-0"), std::nullopt);
  EXPECT_EQ(parse_u8(""), std::nullopt);
  EXPECT_EQ(parse_u8("+"), std::nullopt);
  EXPECT_EQ(parse_u8("1 2"), std::nullopt);
  // The smallest int is written as a difference because 2147483648 does not fit an int, so the
  // plain literal would have a wider type.
  EXPECT_EQ(parse_i32("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(parse_i32("2147483648"), std::nullopt);
  EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
  EXPECT_EQ(parse_u64("18446744073709551615"), 18446744073709551615ull);
  // One past the largest value is refused, not wrapped round to 0.
  EXPECT_EQ(parse_u64("18446744073709551616"), std::nullopt);
}

TEST(Scalar, Floats) {
  EXPECT_EQ(parse_f32("1e3"), 1000.0f);
  EXPECT_EQ(parse_f32(" +.5\r\n"), 0.5f);
  // Digits may be missing on one side of the dot but not on both, so `.5` and `5.` pass while `.`
  // fails below.
  EXPECT_EQ(parse_f32("5."), 5.0f);
  EXPECT_EQ(parse_f32("-2.5E-1"), -0.25f);
  EXPECT_EQ(parse_f32("1,5"), std::nullopt);
  EXPECT_EQ(parse_f32("."), std::nullopt);
  EXPECT_EQ(parse_f32("1e"), std::nullopt);
  EXPECT_EQ(parse_f32("0x10"), std::nullopt);
  EXPECT_EQ(parse_f32(""), std::nullopt);
  EXPECT_EQ(parse_f32("nan(1)"), std::nullopt);
  EXPECT_TRUE(std::isinf(*parse_f32("Infinity")));
  EXPECT_TRUE(std::isinf(*parse_f32("-inf")));
  EXPECT_TRUE(std::isnan(*parse_f32("NaN")));
  // Past the range either way: an infinity or a 0 the text does not say.
  EXPECT_EQ(parse_f32("1e50"), std::nullopt);
  EXPECT_EQ(parse_f32("-1e50"), std::nullopt);
  EXPECT_EQ(parse_f32("1e-50"), std::nullopt);
  EXPECT_EQ(parse_f64("1e309"), std::nullopt);
  // `1e50` counts as number text although `parse_f32` refuses it, which lets a caller report a
  // range error instead of a type error.
  EXPECT_TRUE(is_number_text("1e50") && !is_number_text("x"));
  EXPECT_EQ(parse_f32("1e-40"), 1e-40f);  // subnormal, still itself
  EXPECT_EQ(parse_f64("0.1"), 0.1);
}

TEST(Scalar, Booleans) {
  EXPECT_EQ(parse_bool("true"), true);
  EXPECT_EQ(parse_bool(" 1 "), true);
  EXPECT_EQ(parse_bool("false"), false);
  EXPECT_EQ(parse_bool("0"), false);
  // Words match in lower case alone, unlike the float parser's `Infinity` and `NaN`.
  EXPECT_EQ(parse_bool("True"), std::nullopt);
  EXPECT_EQ(parse_bool("yes"), std::nullopt);
  EXPECT_EQ(parse_bool(""), std::nullopt);
}

TEST(Scalar, ItemsSplitAtSpacesOnly) {
  using Items = std::vector<std::string_view>;
  EXPECT_EQ(split_items(""), Items{});
  EXPECT_EQ(split_items("   "), Items{});
  EXPECT_EQ(split_items("  1   2 3 "), (Items{"1", "2", "3"}));
  // Tabs and newlines do not separate items. The text stays one item, blanks included, and is left
  // for the scalar parser to judge.
  EXPECT_EQ(split_items("1\n2\t3"), (Items{"1\n2\t3"}));
}

TEST(Scalar, Messages) {
  std::span<const std::string_view> none;
  std::string_view one[] = {"a"};
  std::string_view two[] = {"a", "b"};
  std::string_view three[] = {"a", "b", "c"};
  // The sentence changes with the number of variants: none, one, two joined by `or`, and a list
  // from three on.
  EXPECT_EQ(unknown_variant("x", none).message(), "unknown variant `x`, there are no variants");
  EXPECT_EQ(unknown_variant("x", one).message(), "unknown variant `x`, expected `a`");
  EXPECT_EQ(unknown_variant("x", two).message(), "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_variant("x", three).message(), "unknown variant `x`, expected one of `a`, `b`, `c`");
  // A quote inside the refused text is escaped, so the quoted part of the message stays
  // unambiguous.
  EXPECT_EQ(invalid_type_string("a\"b", "f32").message(), "invalid type: string \"a\\\"b\", expected f32");
  EXPECT_EQ(invalid_length(2, "an array of length 3").message(), "invalid length 2, expected an array of length 3");
  EXPECT_EQ(too_many_elements(3).message(), "expected array length 3, but found more elements");
  EXPECT_EQ(duplicate_field("geom").message(), "duplicate field `geom`");
  EXPECT_EQ(missing_field("@name").message(), "missing field `@name`");
}

}  // namespace
