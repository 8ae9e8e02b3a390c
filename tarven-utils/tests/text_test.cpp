/*
 * Pins the exact text that the debug, display and excerpt functions return for floats, strings,
 * optionals and lists. The float cases are rows of one table, run through a single parameterised
 * test that checks both forms of a value. The excerpt tests build inputs just at or past a length
 * limit, so they show where the cut falls. That limit counts characters, while the length reported
 * after a cut counts the bytes of the unescaped input.
 */
#include "tarven_utils/text.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tarven_utils::text::debug;
using tarven_utils::text::display;

// The value is held as a double even for 32-bit cases; the test narrows it just before formatting.
// So 0.1 with single set must print the short digits of the float, not the longer ones its widened
// value would need.
struct FloatCase {
  double value;
  bool single;  // formatted as a 32-bit float
  const char* debug_text;
  const char* display_text;
};

class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, DebugAndDisplayForms) {
  const auto& c = GetParam();
  if (c.single) {
    EXPECT_EQ(debug(static_cast<float>(c.value)), c.debug_text);
    EXPECT_EQ(display(static_cast<float>(c.value)), c.display_text);
  } else {
    EXPECT_EQ(debug(c.value), c.debug_text);
    EXPECT_EQ(display(c.value), c.display_text);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Neighbouring rows bracket the points where the debug form turns to an exponent: 1e-4 stays plain
// and 1e-5 does not, 9999999999999998 stays plain and 1.5e16 does not. The display form writes
// plain digits for these same values, and drops the ".0" of whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatText,
    ::testing::Values(FloatCase{1.0, true, "1.0", "1"},
                      FloatCase{0.002, true, "0.002", "0.002"},
                      FloatCase{1.0002, true, "1.0002", "1.0002"},
                      FloatCase{0.1, true, "0.1", "0.1"},  // shortest digits of the float, not of 0.1 in double
                      FloatCase{0.1, false, "0.1", "0.1"},
                      FloatCase{-2.5, true, "-2.5", "-2.5"},
                      FloatCase{0.0, true, "0.0", "0"},
                      FloatCase{-0.0, true, "-0.0", "-0"},
                      FloatCase{1e-4, false, "0.0001", "0.0001"},
                      FloatCase{1e-5, false, "1e-5", "0.00001"},
                      FloatCase{1.5e16, false, "1.5e16", "15000000000000000"},
                      FloatCase{9999999999999998.0, false, "9999999999999998.0", "9999999999999998"},
                      FloatCase{1e20, true, "1e20", "100000000000000000000"},
                      FloatCase{123456.0, true, "123456.0", "123456"},
                      FloatCase{std::nan(""), true, "NaN", "NaN"},
                      FloatCase{kInf, true, "inf", "inf"},
                      FloatCase{-kInf, false, "-inf", "-inf"}));

TEST(Text, StringsAreQuotedAndEscaped) {
  EXPECT_EQ(debug("plain"), "\"plain\"");
  EXPECT_EQ(debug("a \"q\" \\ b"), "\"a \\\"q\\\" \\\\ b\"");
  EXPECT_EQ(debug("l1\nl2\tx\r"), "\"l1\\nl2\\tx\\r\"");
  EXPECT_EQ(debug(std::string_view("\x1b", 1)), "\"\\u{1b}\"");
  EXPECT_EQ(debug("grüße"), "\"grüße\"");
  // Bytes that are not UTF-8 are escaped, so the text stays valid UTF-8.
  EXPECT_EQ(debug("a\xff" "b"), "\"a\\xffb\"");
  // A lead byte with no continuation byte after it is escaped by itself.
  EXPECT_EQ(debug("\xc3"), "\"\\xc3\"");
  // These three bytes have the shape of a sequence but would encode the surrogate U+D800, which
  // UTF-8 forbids, so they are escaped one by one.
  EXPECT_EQ(debug("\xed\xa0\x80"), "\"\\xed\\xa0\\x80\"");
  EXPECT_EQ(debug("\xf0\x9f\x98\x80"), "\"\xf0\x9f\x98\x80\"");
}

TEST(Text, ExcerptsKeepFortyCharactersAndSayTheLength) {
  using tarven_utils::text::debug_excerpt;
  const std::string forty(40, '7');
  // Exactly forty characters is still within the limit: no ellipsis and no byte count.
  EXPECT_EQ(debug_excerpt(forty), debug(forty));
  EXPECT_EQ(debug_excerpt(std::string(1'000'000, '1')), "\"" + std::string(40, '1') + "…\" (1000000 bytes)");
  // Cut after whole characters, never inside one; stray bytes are escaped.
  std::string wide;
  for (int i = 0; i < 41; ++i) wide += "ü";
  // 41 two-byte characters make 82 bytes; the forty that are kept take 80.
  EXPECT_EQ(debug_excerpt(wide), "\"" + wide.substr(0, 80) + "…\" (82 bytes)");
  std::string escaped;
  for (int i = 0; i < 40; ++i) escaped += "\\xff";
  // A stray byte counts as one character towards the limit although it prints as four, so forty
  // escapes survive and the length is still 41.
  EXPECT_EQ(debug_excerpt(std::string(41, '\xff')), "\"" + escaped + "…\" (41 bytes)");
  using tarven_utils::text::quoted_excerpt;
  EXPECT_EQ(quoted_excerpt("1.5abc"), "`1.5abc`");
  // Unlike debug_excerpt, a double quote inside the text is left unescaped here; only the invalid
  // byte changes.
  EXPECT_EQ(quoted_excerpt("a\xff\"b", "'"), "'a\\xff\"b'");
  EXPECT_EQ(quoted_excerpt(std::string(50, 'x')), "`" + std::string(40, 'x') + "…` (50 bytes)");
  EXPECT_EQ(quoted_excerpt(std::string(50, 'x'), ""), std::string(40, 'x') + "… (50 bytes)");
  EXPECT_EQ(quoted_excerpt("1\xff"), "`1\\xff`");
  EXPECT_EQ(quoted_excerpt("\xef\xbc\x91"), "`\xef\xbc\x91`");
  // A character is a whole UTF-8 sequence or one escaped byte.
  EXPECT_EQ(quoted_excerpt(std::string(39, 'a') + "\xc3\xa9\xff"), "`" + std::string(39, 'a') + "\xc3\xa9…` (42 bytes)");
  EXPECT_EQ(quoted_excerpt(std::string(1000, 'x'), "", 400), std::string(400, 'x') + "… (1000 bytes)");
  // Other quote marks keep the debug escapes.
  EXPECT_EQ(debug_excerpt("a\"b\xff\n", "`"), "`a\\\"b\\xff\\n`");
  // The limit applies before escaping: forty of the 41 backslashes are kept, and doubling them
  // gives 80.
  EXPECT_EQ(debug_excerpt(std::string(41, '\\'), ""), std::string(80, '\\') + "… (41 bytes)");
}

TEST(Text, PathExcerptsKeepTheEnd) {
  using tarven_utils::text::path_excerpt;
  EXPECT_EQ(path_excerpt("/World/a\xff"), "/World/a\\xff");
  const std::string end(200, 'e');
  EXPECT_EQ(path_excerpt(std::string(200, 'e')), end);
  // The 7 bytes of "/World/" are dropped from the front and the 200 after them stay, 207 in total.
  EXPECT_EQ(path_excerpt("/World/" + end), "…" + end + " (207 bytes)");
  // The kept end starts at a whole character: the cut "é" is left out.
  EXPECT_EQ(path_excerpt("/\xc3\xa9" + end.substr(1)), "…" + end.substr(1) + " (202 bytes)");
}

TEST(Text, OptionalsAndLists) {
  EXPECT_EQ(debug(std::optional<float>(2.0f)), "Some(2.0)");
  EXPECT_EQ(debug(std::optional<std::string>()), "None");
  // Elements are written in their debug form, hence "0.0" rather than "0".
  EXPECT_EQ(debug(std::vector<float>{0.0f, 0.0f, 0.0f, 1.0002f}), "[0.0, 0.0, 0.0, 1.0002]");
  EXPECT_EQ(debug(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]");
  EXPECT_EQ(debug(std::vector<int>{}), "[]");
  EXPECT_EQ(debug(std::optional<std::vector<int>>(std::vector<int>{1, -2})), "Some([1, -2])");
}

}  // namespace
