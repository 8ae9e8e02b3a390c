// Header lines split into words on any run of ASCII whitespace.

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/words.hpp"

namespace {

using Words = std::vector<std::string_view>;

TEST(SplitWords, RunsOfAnyWhitespaceSeparateWords) {
  EXPECT_EQ(tarven_utils::split_words("property float x"), (Words{"property", "float", "x"}));
  EXPECT_EQ(tarven_utils::split_words("  element\tvertex \r\n 12\v\f"), (Words{"element", "vertex", "12"}));
  EXPECT_EQ(tarven_utils::split_words(""), Words{});
  EXPECT_EQ(tarven_utils::split_words(" \t\r\n"), Words{});
}

}  // namespace
