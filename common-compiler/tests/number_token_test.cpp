/*
 * Runs one table of tokens through both the float reader and the whole-number reader, each of
 * which returns no value for a token it refuses.
 */
#include "../src/mesh/number_token.hpp"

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
  // A value outside the float range is refused, not rounded to zero or infinity: 1e-400 is too
  // small and 1e39 too large. 2147483647 has no exact float and rounds to the same value as
  // 2147483648.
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
    // The token is cut to 20 characters so that a failure does not print the one with a million
    // zeros.
    EXPECT_EQ(read_decimal_f32(c.token), c.real) << c.token.substr(0, 20);
    EXPECT_EQ(read_whole_number(c.token, -limit, limit), c.whole) << c.token.substr(0, 20);
  }
}

}  // namespace
