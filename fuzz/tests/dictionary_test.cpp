#include <gtest/gtest.h>

#include "dictionary.hpp"

namespace tarven_fuzz::driver {
namespace {

TEST(Dictionary, ReadsNamedAndBareTokensWithEscapes) {
  const auto tokens = parse_dictionary(
      "# comment\n\nkw1=\"<body\"\n  \"a\\\"b\"\n\"\\x00\\xff\"\n\"back\\\\slash\"\r\n\"\"\n");
  ASSERT_TRUE(tokens) << tokens.error();
  EXPECT_EQ(*tokens, (std::vector<std::string>{"<body", "a\"b", std::string("\0\xff", 2), "back\\slash"}));
}

TEST(Dictionary, BadLinesAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"\"ok\"\nnoquote\n", "line 2: no value in quotes: noquote"},
                        Case{"\"open\n", "line 1: no closing quote: \"open"},
                        Case{"\"a\\q\"", "line 1: bad escape: \"a\\q\""},
                        Case{"\"a\" b", "line 1: text after the value: \"a\" b"}}) {
    const auto tokens = parse_dictionary(c.text);
    ASSERT_FALSE(tokens) << c.text;
    EXPECT_EQ(tokens.error(), c.error);
  }
}

}  // namespace
}  // namespace tarven_fuzz::driver
