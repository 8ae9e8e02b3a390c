/*
 * Pins down which CoACDConfig values check_config accepts and the exact message for each refusal.
 * A table pairs a small change to a default config with the message it should cause, and one loop
 * applies, checks and compares. A second test covers the texts of two error kinds that the table
 * does not reach.
 */
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tarvensim_coacd/config_check.hpp"

namespace tarvensim_coacd {
namespace {

struct Case {
  const char* label;
  // Applied to a freshly made default config, so a case differs from the defaults only in what it
  // sets.
  std::function<void(CoACDConfig&)> change;
  /// Empty: the settings pass.
  std::string message;
};

TEST(CheckConfig, ChecksEveryFieldWithItsMessage) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Shared start of the threshold messages; the cases append the value as printed, such as "2" for
  // 2.0 and "NaN" for a quiet NaN.
  const std::string threshold = "threshold must be finite and positive, and <= 1.0 unless real_metric is enabled, got ";
  // real_metric lifts only the upper limit of the threshold: 1.5 passes with it, but -0.1,
  // infinity and NaN still fail. Range ends are included, so 5 and 1000 pass for prep_resolution
  // while 4 and 1001 fail. The smallest subnormal counts as positive, and a margin of -0.0 counts
  // as non-negative.
  const Case cases[] = {
      {"defaults", [](CoACDConfig&) {}, ""},
      {"threshold 1.5", [](CoACDConfig& c) { c.threshold = 1.5; }, threshold + "1.5"},
      {"threshold 1.5 real metric", [](CoACDConfig& c) { c.threshold = 1.5, c.real_metric = true; }, ""},
      {"threshold 1", [](CoACDConfig& c) { c.threshold = 1.0; }, ""},
      {"threshold 0", [](CoACDConfig& c) { c.threshold = 0.0; }, threshold + "0"},
      {"threshold -0.1", [](CoACDConfig& c) { c.threshold = -0.1, c.real_metric = true; }, threshold + "-0.1"},
      {"threshold inf", [=](CoACDConfig& c) { c.threshold = inf, c.real_metric = true; }, threshold + "inf"},
      {"threshold nan", [=](CoACDConfig& c) { c.threshold = nan, c.real_metric = true; }, threshold + "NaN"},
      {"threshold subnormal", [](CoACDConfig& c) { c.threshold = std::numeric_limits<double>::denorm_min(); }, ""},
      {"max hulls 0", [](CoACDConfig& c) { c.max_convex_hull = 0; }, "invalid input: max_convex_hull must be -1 or positive, got 0"},
      {"max hulls -2", [](CoACDConfig& c) { c.max_convex_hull = -2; }, "invalid input: max_convex_hull must be -1 or positive, got -2"},
      {"max hulls -1", [](CoACDConfig& c) { c.max_convex_hull = -1; }, ""},
      {"prep 4", [](CoACDConfig& c) { c.prep_resolution = 4; }, "prep_resolution must be in [5, 1000], got 4"},
      {"prep 1001", [](CoACDConfig& c) { c.prep_resolution = 1001; }, "prep_resolution must be in [5, 1000], got 1001"},
      {"prep 5", [](CoACDConfig& c) { c.prep_resolution = 5; }, ""},
      {"prep 1000", [](CoACDConfig& c) { c.prep_resolution = 1000; }, ""},
      {"sample 0", [](CoACDConfig& c) { c.sample_resolution = 0; }, "invalid input: sample_resolution must be positive, got 0"},
      {"nodes -1", [](CoACDConfig& c) { c.mcts_nodes = -1; }, "invalid input: mcts_nodes must be positive, got -1"},
      {"iterations 0", [](CoACDConfig& c) { c.mcts_iteration = 0; }, "invalid input: mcts_iteration must be positive, got 0"},
      {"depth 0", [](CoACDConfig& c) { c.mcts_max_depth = 0; }, "invalid input: mcts_max_depth must be positive, got 0"},
      {"hull vertices 0", [](CoACDConfig& c) { c.max_ch_vertex = 0; }, "invalid input: max_ch_vertex must be positive, got 0"},
      {"margin -0.5", [](CoACDConfig& c) { c.extrude_margin = -0.5; },
       "invalid input: extrude_margin must be finite and non-negative, got -0.5"},
      {"margin nan", [=](CoACDConfig& c) { c.extrude_margin = nan; },
       "invalid input: extrude_margin must be finite and non-negative, got NaN"},
      {"margin inf", [=](CoACDConfig& c) { c.extrude_margin = inf; },
       "invalid input: extrude_margin must be finite and non-negative, got inf"},
      {"margin -0", [](CoACDConfig& c) { c.extrude_margin = -0.0; }, ""},
      // Checked in field order: the threshold is reported before the hull limit.
      {"first failure wins", [](CoACDConfig& c) { c.threshold = 2.0, c.max_convex_hull = 0; }, threshold + "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CoACDConfig config;
    c.change(config);
    const auto checked = check_config(config);
    if (c.message.empty()) {
      // GoogleTest evaluates the streamed text only when the check fails, so error() is not called
      // on a passing result.
      EXPECT_TRUE(checked.has_value()) << checked.error().message();
    } else {
      // Has to be an ASSERT, because reading error() from a result that holds a value is
      // undefined.
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().message(), c.message);
    }
  }
}

TEST(CoACDError, DisplayTexts) {
  EXPECT_EQ(CoACDError{InvalidOutput{"x"}}.message(), "invalid output: x");
  EXPECT_EQ(CoACDError{NativeException{"boom"}}.message(), "C++ exception: boom");
}

}  // namespace
}  // namespace tarvensim_coacd
