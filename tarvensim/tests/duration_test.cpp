// Durations: conversion from float seconds and checked arithmetic.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim/duration.hpp"

namespace {

using tarvensim::Duration;

// A conversion gives a value or std::nullopt: negative, infinite, NaN and too large inputs all
// yield std::nullopt.
TEST(Duration, FloatSecondsConvertWithRoundedNanoseconds) {
  struct Case {
    float seconds;
    std::optional<Duration> expected;
  };
  // The float 0.01f is slightly below 0.01, about 9,999,999.8 ns, so truncating would give
  // 9,999,999 where rounding gives 10,000,000. 1e30f is finite but more seconds than 64 bits hold.
  const Case cases[] = {
      {0.0f, Duration{0, 0}},
      {0.01f, Duration{0, 10'000'000}},
      {0.002f, Duration{0, 2'000'000}},
      {1.5f, Duration{1, 500'000'000}},
      {3.0f, Duration{3, 0}},
      {16777216.0f, Duration{16777216, 0}},
      {-0.01f, std::nullopt},
      {-std::numeric_limits<float>::infinity(), std::nullopt},
      {std::numeric_limits<float>::infinity(), std::nullopt},
      {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
      {1e30f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Duration::from_secs_f32(c.seconds), c.expected);
  }
}

TEST(Duration, SumsAndDifferencesCarryAndAreChecked) {
  // 600 ms + 500 ms is 1,100,000,000 ns, so one second carries over and 100,000,000 ns remain; the
  // next line borrows that second back.
  EXPECT_EQ((Duration{1, 600'000'000} + Duration{0, 500'000'000}), (Duration{2, 100'000'000}));
  EXPECT_EQ((Duration{2, 100'000'000} - Duration{0, 500'000'000}), (Duration{1, 600'000'000}));
  EXPECT_EQ(Duration::from_millis(25), (Duration{0, 25'000'000}));
  EXPECT_LT((Duration{0, 999'999'999}), (Duration{1, 0}));
  EXPECT_EQ(fault_message([] { (void)(Duration{UINT64_MAX, 0} + Duration{1, 0}); }), "overflow when adding durations");
  // The seconds alone would fit here; it is the carry from 999,999,999 + 1 ns that overflows them.
  EXPECT_EQ(fault_message([] { (void)(Duration{UINT64_MAX, 999'999'999} + Duration{0, 1}); }),
            "overflow when adding durations");
  EXPECT_EQ(fault_message([] { (void)(Duration{0, 5} - Duration{0, 6}); }), "overflow when subtracting durations");
}

}  // namespace
