/*
 * Checks the profiler's data side without a GUI: how DrawCache bounds the sample history of each
 * metric, how metric names are filtered and split into columns, and how axis values become text.
 * Capacity limits a push at once, while samples already stored are trimmed by `resize`.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "render_toolkit/ui/profiler/draw_cache.hpp"
#include "render_toolkit/ui/profiler/metric_columns.hpp"
#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::ui::profiler {
namespace {

MetricSample sample(double value) { return {value, std::chrono::steady_clock::now()}; }

// The values of one metric, oldest first. The name must already have a history.
std::vector<double> values(const DrawCache& cache, std::string_view name) {
  std::vector<double> out;
  for (const MetricSample& s : cache.histories.find(name)->second) out.push_back(s.value);
  return out;
}

TEST(DrawCache, AFullHistoryDropsItsOldestSample) {
  DrawCache cache;
  cache.capacity = 3;
  // Pushing 0 to 4 with room for three leaves 2, 3 and 4. The limit holds per metric, so "render"
  // takes nothing away from "step".
  for (int i = 0; i < 5; ++i) cache.push("step", sample(i));
  cache.push("render", sample(7));
  EXPECT_EQ(values(cache, "step"), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(values(cache, "render"), (std::vector<double>{7}));
  cache.capacity = 0;
  cache.push("idle", sample(1));
  EXPECT_TRUE(cache.histories.contains("idle")) << "a name is kept even when no sample is";
  EXPECT_TRUE(values(cache, "idle").empty());
}

TEST(DrawCache, LoweringTheCapacityKeepsTheNewestSamplesOfEveryMetric) {
  DrawCache cache;
  ASSERT_EQ(cache.capacity, 10000u);
  // Exactly as many samples as the default capacity, so nothing is dropped before the resize: 0 to
  // 9999 then shrinks to 9900 to 9999.
  for (int i = 0; i < 10000; ++i) {
    cache.push("a", sample(i));
    cache.push("b", sample(-i));
  }
  cache.capacity = 100;
  cache.resize();
  const std::vector<double> a = values(cache, "a"), b = values(cache, "b");
  ASSERT_EQ(a.size(), 100u);
  ASSERT_EQ(b.size(), 100u);
  EXPECT_EQ(a.front(), 9900);
  EXPECT_EQ(a.back(), 9999);
  EXPECT_EQ(b.front(), -9900);
  cache.capacity = 0;
  cache.resize();
  EXPECT_TRUE(values(cache, "a").empty());
}

TEST(MetricColumns, NamesStandInColumnsOfTenInByteOrderAndTheFilterIsAPlainCaseSensitiveSubstring) {
  DrawCache cache;
  // 25 names, four of them with "Solver".
  for (int i = 0; i < 21; ++i) cache.push(fmt::format("m{:02}", i), sample(0));
  for (const char* name : {"Solver/a", "Solver/b", "xSolver", "Solver/c"}) cache.push(name, sample(0));
  cache.push("solver/lower", sample(0));
  // 21 + 4 + 1 names make 26; without this one 25 remain, which fill columns of 10, 10 and 5.
  cache.histories.erase("m20");
  const std::vector<std::string_view> all = shown_metric_names(cache, "");
  ASSERT_EQ(all.size(), 25u);
  EXPECT_EQ(all.front(), "Solver/a") << "upper case sorts first";
  const auto columns = metric_columns(all);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].size(), 10u);
  EXPECT_EQ(columns[1].size(), 10u);
  EXPECT_EQ(columns[2].size(), 5u);
  EXPECT_EQ(columns[1].front(), all[10]);

  // The match may stand anywhere in the name, as in "xSolver", but "solver/lower" differs in case
  // and is left out.
  const std::vector<std::string_view> solver = shown_metric_names(cache, "Solver");
  EXPECT_EQ(solver, (std::vector<std::string_view>{"Solver/a", "Solver/b", "Solver/c", "xSolver"}));
  const auto one = metric_columns(solver);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], solver);
  // An exact multiple of ten still counts one column more: 20 / 10 + 1 = 3.
  EXPECT_EQ(metric_columns(std::vector<std::string_view>(20, "n")).size(), 3u) << "n / 10 + 1";
}

TEST(ValueAxisLabel, FixedOrScientificWithTheGroupsDecimals) {
  struct Case {
    double value;
    std::uint32_t decimals;
    bool e_notation;
    const char* text;
  };
  // 0.5 without decimals gives "0", as a tie rounds to the even digit. Exponents are written
  // without a plus sign or leading zeros.
  for (const Case& c : {Case{1234.5678, 2, false, "1234.57"}, Case{0.5, 0, false, "0"}, Case{1500, 2, true, "1.50e3"},
                        Case{0.00002, 1, true, "2.0e-5"}, Case{-3, 0, true, "-3e0"}, Case{12, 10, false, "12.0000000000"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(value_axis_label(c.value, c.decimals, c.e_notation), c.text);
  }
  // Too many decimals are refused with a fault, not cut down to a limit.
  try {
    (void)value_axis_label(1, 65536, false);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Formatting argument out of range");
  }
}

}  // namespace
}  // namespace render_toolkit::ui::profiler
