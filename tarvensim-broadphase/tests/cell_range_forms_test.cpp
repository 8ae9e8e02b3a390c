// A box's cell range in a grid: the baseline form's ranges, and the wide form's equal to them.

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_broadphase/spatial_acc/cell_range_forms.hpp"

namespace {

using namespace tarvensim_broadphase::spatial_acc;

// Checks two functions of one signature that turn a box and a grid into first and last cell
// indices on two axes. A table of worked cases fixes what the baseline form returns, edge cases
// included, and the wide form must return the same. The baseline then serves as the reference for
// the wide form on 20000 random boxes, whose right answers are not written down anywhere. The wide
// form runs only where the processor has the vectors it needs.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// 2^63 − 1, the index the forms give for a lower end whose quotient is too large or infinite.
constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();

// Declared here and not beside CellRange, so EXPECT_EQ would not find it by argument lookup; the
// tests therefore write EXPECT_TRUE(a == b).
bool operator==(const CellRange& a, const CellRange& b) {
  return a.u_first == b.u_first && a.u_last == b.u_last && a.v_first == b.v_first && a.v_last == b.v_last;
}

using Form = CellRange (*)(float, float, float, float, float, float, float, float, std::uint64_t, std::uint64_t);

/// A box's ends on the grid's two axes and the grid's cells along them, as the forms take them.
struct CellRangeInput {
  // The order matters, since on_grid fills the fields by position: both lower ends first, then
  // both upper ends.
  float lo_u = 0.0f, lo_v = 0.0f, hi_u = 0.0f, hi_v = 0.0f;
  float origin_u = 0.0f, origin_v = 0.0f, size_u = 1.0f, size_v = 1.0f;
  std::uint64_t count_u = 1, count_v = 1;
};

CellRange range_by(Form form, const CellRangeInput& in) {
  return form(in.lo_u, in.lo_v, in.hi_u, in.hi_v, in.origin_u, in.origin_v, in.size_u, in.size_v, in.count_u,
              in.count_v);
}

/// Ends [lo, hi] on both axes of a grid of 4 × 3 cells of size 2 from (−2, 0).
CellRangeInput on_grid(float lo_u, float hi_u, float lo_v, float hi_v) {
  // The parameters come axis by axis but the fields end by end, hence the swapped middle two.
  return {lo_u, lo_v, hi_u, hi_v, -2.0f, 0.0f, 2.0f, 2.0f, 4, 3};
}

struct RangeCase {
  const char* name;
  CellRangeInput input;
  CellRange range;
};

// The first cell is the quotient rounded down, with no upper cap; the last is the quotient rounded
// up less one, held within the grid. From 0 to 2 on u: (0 + 2) / 2 = 1 and (2 + 2) / 2 = 2, less
// one, so cell 1 alone. From 20 to 30: first 11, last capped at 3. A first above its last means an
// empty range.
const std::vector<RangeCase>& range_cases() {
  static const std::vector<RangeCase> cases = {
      {"inside one cell", on_grid(-1.5f, -0.5f, 0.5f, 1.0f), {0, 0, 0, 0}},
      {"a maximum on a boundary stays out of the next cell", on_grid(0.0f, 2.0f, 2.0f, 4.0f), {1, 1, 1, 1}},
      {"across cells", on_grid(-1.0f, 3.0f, 1.0f, 5.0f), {0, 2, 0, 2}},
      {"over the whole grid and beyond", on_grid(-50.0f, 50.0f, -50.0f, 50.0f), {0, 3, 0, 2}},
      {"past the grid's far side: empty", on_grid(20.0f, 30.0f, 1.0f, 2.0f), {11, 3, 0, 0}},
      {"before its first corner: cell 0 alone", on_grid(-9.0f, -8.0f, -5.0f, -4.0f), {0, 0, 0, 0}},
      {"a point on a boundary: empty", on_grid(2.0f, 2.0f, 4.0f, 4.0f), {2, 1, 2, 1}},
      {"NaN ends give cell 0", on_grid(kNaN, kNaN, kNaN, 1.0f), {0, 0, 0, 0}},
      {"infinite ends", on_grid(-kInf, kInf, -kInf, kInf), {0, 3, 0, 2}},
      {"an infinite lower end", on_grid(kInf, kInf, 1.0f, 1.0f), {kLargest, 3, 0, 0}},
      {"quotients past 2^63", on_grid(1e30f, 1e30f, 1e20f, 1e20f), {kLargest, 3, kLargest, 2}},
      {"an upper end at −infinity", on_grid(-kInf, -kInf, 0.0f, 0.0f), {0, 0, 0, 0}},
      {"negative zero", on_grid(-2.0f, -0.0f, -0.0f, 0.0f), {0, 0, 0, 0}},
  };
  return cases;
}

TEST(CellRangeForms, BaselineRangesOfATable) {
  for (const RangeCase& c : range_cases()) EXPECT_TRUE(range_by(&cell_range_forms::baseline, c.input) == c.range) << c.name;
}

TEST(CellRangeForms, TheWideFormGivesTheBaselineRanges) {
  // Must come before any call of the wide form, which a processor without AVX2 could not execute.
  if (!tarven_utils::has_wide_vectors()) GTEST_SKIP() << "no AVX2 on this processor (or TARVEN_SIMD=baseline)";
  for (const RangeCase& c : range_cases()) EXPECT_TRUE(range_by(&cell_range_forms::wide, c.input) == c.range) << c.name;
  // Random grids and boxes, ends near and on cell boundaries, some of them NaN or infinite.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> span(-40.0f, 40.0f);
  std::uniform_int_distribution<int> cells(1, 9);
  std::uniform_int_distribution<int> pick(0, 15);
  // Of sixteen equally likely picks, three give NaN or an infinity, two a cell boundary and eleven
  // a plain number. Boundaries run from two cells before the origin to six after it.
  const auto end = [&](float origin, float size) {
    switch (pick(random)) {
      case 0: return kNaN;
      case 1: return kInf;
      case 2: return -kInf;
      case 3:
      case 4: return origin + size * static_cast<float>(cells(random) - 3);
      default: return span(random);
    }
  };
  for (int trial = 0; trial < 20000; ++trial) {
    CellRangeInput in;
    in.origin_u = span(random);
    in.origin_v = span(random);
    // At least one cell unit, so a size is never zero. Multiples of 0.37 and 0.53 make most
    // quotients inexact, which brings out differences in rounding.
    in.size_u = static_cast<float>(cells(random)) * 0.37f;
    in.size_v = static_cast<float>(cells(random)) * 0.53f;
    in.count_u = static_cast<std::uint64_t>(cells(random));
    in.count_v = static_cast<std::uint64_t>(cells(random));
    // The two ends are drawn independently, so the upper may lie below the lower; the forms must
    // agree on such boxes too.
    in.lo_u = end(in.origin_u, in.size_u);
    in.hi_u = end(in.origin_u, in.size_u);
    in.lo_v = end(in.origin_v, in.size_v);
    in.hi_v = end(in.origin_v, in.size_v);
    const CellRange baseline = range_by(&cell_range_forms::baseline, in);
    const CellRange wide = range_by(&cell_range_forms::wide, in);
    // Stops at the first difference, as later trials would only repeat the message.
    ASSERT_TRUE(wide == baseline) << "trial " << trial << ": u [" << in.lo_u << ", " << in.hi_u << "], v ["
                                  << in.lo_v << ", " << in.hi_v << "]";
  }
}

}  // namespace
