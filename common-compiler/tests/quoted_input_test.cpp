#include "../src/mesh/number_token.hpp"
#include "../src/mesh/quoted_input.hpp"
#include "../src/mesh/text_lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace common_compiler::mesh::detail;

TEST(NumberToken, OnlyWholeDecimalNumbersRead) {
  struct Case {
    std::string token;
    std::optional<float> real;
    std::optional<std::int64_t> whole;  // within ±2³¹ − 1
  };
  const Case cases[] = {
      {"1.5", 1.5f, std::nullopt},   {"+1", 1.0f, 1},           {"-0", -0.0f, 0},
      {".5", 0.5f, std::nullopt},    {"5.", 5.0f, std::nullopt}, {"1e-3", 1e-3f, std::nullopt},
      {"2147483647", 2147483647.0f, 2147483647},
      {"2147483648", 2147483648.0f, std::nullopt},
      {"0x1p3", std::nullopt, std::nullopt},  {"1_000", std::nullopt, std::nullopt},
      {"1.5abc", std::nullopt, std::nullopt}, {"1e309", std::nullopt, std::nullopt},
      {"1e-400", std::nullopt, std::nullopt}, {"1e39", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},    {"inf", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},     {".", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},       {"++1", std::nullopt, std::nullopt},
      {"\xef\xbc\x91", std::nullopt, std::nullopt},  // a full-width digit one
      {"1" + std::string(1'000'000, '0'), std::nullopt, std::nullopt},
  };
  constexpr std::int64_t limit = 2147483647;
  for (const Case& c : cases) {
    EXPECT_EQ(read_decimal_f32(c.token), c.real) << c.token.substr(0, 20);
    EXPECT_EQ(read_whole_number(c.token, -limit, limit), c.whole) << c.token.substr(0, 20);
  }
}

TEST(QuotedInput, TokensAndMessagesAreShortText) {
  EXPECT_EQ(quoted_token("1e"), "`1e`");
  EXPECT_EQ(quoted_token("\xef\xbc\x91"), "`\xef\xbc\x91`");
  EXPECT_EQ(quoted_token("1\xff"), "`1\\xff`");
  EXPECT_EQ(quoted_token(std::string(41, '9')), "`" + std::string(40, '9') + "…` (41 bytes)");
  // A character is a whole UTF-8 sequence or one escaped byte.
  EXPECT_EQ(quoted_token(std::string(39, 'a') + "\xc3\xa9\xff"), "`" + std::string(39, 'a') + "\xc3\xa9…` (42 bytes)");
  EXPECT_EQ(reader_message("bad \xfe"), "bad \\xfe");
  EXPECT_EQ(reader_message(std::string(1000, 'x')), std::string(400, 'x') + "… (1000 bytes)");
}

TEST(TextLines, EveryLineEndCountsOnce) {
  const std::string text = "a\nb\r\nc\rd";
  EXPECT_EQ(line_at(text, text.find('a')), 1u);
  EXPECT_EQ(line_at(text, text.find('b')), 2u);
  EXPECT_EQ(line_at(text, text.find('c')), 3u);
  EXPECT_EQ(line_at(text, text.find('d')), 4u);
  EXPECT_EQ(lone_cr_as_lf(text), "a\nb\r\nc\nd");
  EXPECT_EQ(utf8_text("\xef\xbb\xbfsolid"), "solid");
  EXPECT_EQ(utf8_text("\xfe\xff").error(), "text encoded as UTF-16 (big-endian) is not read; save it as UTF-8");
  EXPECT_EQ(utf8_text(std::string("s\0o\0", 4)).error(),
            "text encoded as UTF-16 (little-endian) is not read; save it as UTF-8");
}

}  // namespace
