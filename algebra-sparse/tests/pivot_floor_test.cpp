/*
 * Checks the floors put under the pivots of an LᵀL factorisation, first as numbers and then
 * through the factorisation that applies them. Floors are computed from the matrix before it is
 * factorised, because the factorisation overwrites that matrix with its factor. Regular matrices
 * must come out as if no floor existed, while zero or negative pivots are lifted and reported by
 * row and amount. Wrongly sized floors or raises must fault.
 */
#include "algebra_sparse/factorization/pivot_floor.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <Eigen/Core>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algebra_sparse/factorization/ltl.hpp"
#include "faults_with.hpp"

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::view;
using algebra_sparse::view_mut;
using algebra_sparse::factorization::kRelativePivotFloor;
using algebra_sparse::factorization::minimum_pivot;
using algebra_sparse::factorization::minimum_pivots;
using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using algebra_sparse::factorization::ltl::ltl;
using algebra_sparse::factorization::ltl::ltl_with_pivot_floor;

// The root's parent. Row 0 is the root in every tree below, and parents have lower indices than
// their children, so eliminating from the last row up meets children first.
constexpr std::uint64_t kNoParent = NO_PARENT;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// For floating-point types `min()` is the smallest positive normal value, not the most negative
// one.
constexpr float smallest_normal = std::numeric_limits<float>::min();

/// floors[k] = minimum_pivot(H(k, k), largest diagonal entry), in a vector.
std::vector<float> floors_of(const DMatrix<float>& h) {
  std::vector<float> floors(static_cast<std::size_t>(h.rows()));
  minimum_pivots(view(h), floors);
  return floors;
}

TEST(PivotFloor, RelativeToTheRowOrElseToTheMatrix) {
  struct Case {
    float h, s, expected;
  };
  // A positive h sets its own scale even when s is far larger; zero, negative and NaN fall back to
  // s. The last case has a normal h, but its product with the relative floor drops below the
  // normal range, so the absolute minimum takes over.
  const Case cases[] = {
      {2.0f, 50.0f, kRelativePivotFloor * 2.0f},  // the row's own scale
      {0.0f, 50.0f, kRelativePivotFloor * 50.0f},  // a row without inertia: the matrix's
      {-1.0f, 4.0f, kRelativePivotFloor * 4.0f},
      {kNaN, 4.0f, kRelativePivotFloor * 4.0f},
      {0.0f, 0.0f, smallest_normal},  // an all-zero matrix
      {1e-35f, 1e-35f, smallest_normal},
  };
  for (const Case& c : cases) EXPECT_EQ(minimum_pivot(c.h, c.s), c.expected) << c.h << ", " << c.s;
}

TEST(PivotFloor, MinimumPivotsTakeTheLargestDiagonalEntryIgnoringNaN) {
  DMatrix<float> h = Eigen::Vector3f(4.0f, 0.0f, kNaN).asDiagonal();
  // The largest entry is 4: row 0 uses its own 4, while the zero and the NaN rows borrow it.
  EXPECT_EQ(floors_of(h), (std::vector<float>{kRelativePivotFloor * 4.0f, kRelativePivotFloor * 4.0f,
                                              kRelativePivotFloor * 4.0f}));
  std::vector<float> short_floors(2);
  EXPECT_THAT([&] { minimum_pivots(view(h), short_floors); }, faults_with("pivot floors must have 3 elements"));
}

TEST(PivotFloor, ARegularMatrixFactorisesBitForBitAsWithoutAFloor) {
  DMatrix<float> h(4, 4);
  h << 5, 1, 0.5f, 0.25f, 1, 4, 0, 0.5f, 0.5f, 0, 3, 0, 0.25f, 0.5f, 0, 2;
  // Rows 1 and 2 hang from 0, and row 3 from 1. The zeros at (2, 1) and (3, 2) match this tree, as
  // neither pair is ancestor and descendant.
  const std::vector<std::uint64_t> parents{kNoParent, 0, 0, 1};
  const std::vector<float> floors = floors_of(h);
  DMatrix<float> plain = h;
  DMatrix<float> floored = h;
  ASSERT_TRUE(ltl<float>(view_mut(plain), parents).has_value());
  // No raise can be −1, so even a 0 written for an unraised row would show.
  std::vector<float> raises(4, -1.0f);
  const auto f = ltl_with_pivot_floor<float>(view_mut(floored), parents, floors, raises);
  ASSERT_TRUE(f.has_value());
  EXPECT_FALSE(f->first_raised.has_value());
  EXPECT_EQ(floored, plain);
  EXPECT_EQ(raises, std::vector<float>(4, -1.0f));  // untouched
}

// Slides along x, y, z and (x + y)/√2 of a unit mass: H = A·Aᵀ for the axes A, rank 3. The
// last rows eliminated, row 0 keeps nothing: its pivot is raised to the floor, which
// factorises H + δ·e₀·e₀ᵀ. H·x = f for an f in H's range (gravity along z) then has the
// solution with x₀ = 0, an exact one of H·x = f.
TEST(PivotFloor, DependentAxesRaiseTheLastPivotAndStillSolveExactly) {
  const float a = 1.0f / std::sqrt(2.0f);
  DMatrix<float> h(4, 4);
  // Eliminating row 3 leaves 1 − a² = 0.5 at (0, 0) and (1, 1) and −0.5 at (1, 0). Eliminating row
  // 1 then takes 0.5²/0.5 from (0, 0), which leaves 0 up to rounding.
  h << 1, 0, 0, a, 0, 1, 0, a, 0, 0, 1, 0, a, a, 0, 1;
  const std::vector<std::uint64_t> parents{kNoParent, 0, 1, 2};
  const std::vector<float> floors = floors_of(h);
  DMatrix<float> factor = h;
  std::vector<float> raises(4, 0.0f);
  auto f = ltl_with_pivot_floor<float>(view_mut(factor), parents, floors, raises);
  ASSERT_TRUE(f.has_value());
  ASSERT_EQ(f->first_raised, std::optional<std::uint64_t>(0));
  // The diagonal of the factor holds square roots of pivots, hence the root of the floor.
  EXPECT_EQ(factor(0, 0), std::sqrt(floors[0]));
  EXPECT_GT(raises[0], 0.0f);
  // A raise is the floor less what was left of the pivot, so it stays within the floor while that
  // remainder is not negative.
  EXPECT_LE(raises[0], floors[0]);
  EXPECT_EQ(raises[1] + raises[2] + raises[3], 0.0f);
  std::vector<float> x{0.0f, 0.0f, -9.81f, 0.0f};
  f->factorization.solve_in_place(x);
  for (const float value : x) EXPECT_TRUE(std::isfinite(value));
  EXPECT_NEAR(x[2], -9.81f, 1e-4f);
  // The body's acceleration A·x: the (x + y) slide's share cancels the other two.
  EXPECT_NEAR(x[0] + a * x[3], 0.0f, 1e-3f);
  // Adding a multiple of (a, a, 0, −1) to x changes neither sum, so H·x = f fixes these sums but
  // not x[0] or x[3] alone.
  EXPECT_NEAR(x[1] + a * x[3], 0.0f, 1e-3f);
}

TEST(PivotFloor, ANegativeOrZeroPivotIsRaisedAndANaNOneSpreads) {
  DMatrix<float> zero_row = Eigen::Vector3f(1.0f, 0.0f, 2.0f).asDiagonal();
  const std::vector<std::uint64_t> chain3{kNoParent, 0, 1};
  const std::vector<std::uint64_t> chain2{kNoParent, 0};
  std::vector<float> raises(3, 0.0f);
  auto f = ltl_with_pivot_floor<float>(view_mut(zero_row), chain3, floors_of(zero_row), raises);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->first_raised, std::optional<std::uint64_t>(1));
  // The pivot was exactly 0, so the raise is the whole floor, scaled by the largest entry, 2.
  EXPECT_EQ(raises[1], kRelativePivotFloor * 2.0f);

  DMatrix<float> negative = Eigen::Vector2f(1.0f, -1.0f).asDiagonal();
  const std::vector<float> negative_floors = floors_of(negative);
  // Empty raises are accepted: the pivot is still lifted, with no amounts recorded.
  ASSERT_TRUE(ltl_with_pivot_floor<float>(view_mut(negative), chain2, negative_floors, {}).has_value());
  EXPECT_EQ(negative(1, 1), std::sqrt(kRelativePivotFloor * 1.0f));

  DMatrix<float> with_nan = DMatrix<float>::Identity(2, 2);
  with_nan(1, 1) = kNaN;
  with_nan(1, 0) = 0.5f;
  const std::vector<float> floors{1e-6f, 1e-6f};
  auto g = ltl_with_pivot_floor<float>(view_mut(with_nan), chain2, floors, {});
  ASSERT_TRUE(g.has_value());
  // A NaN pivot does not count as raised. Row 1 is eliminated first and carries the NaN into (0,
  // 0), so the bad input stays visible in the factor instead of being hidden by a floor.
  EXPECT_FALSE(g->first_raised.has_value());
  EXPECT_TRUE(std::isnan(with_nan(0, 0)));
}

TEST(PivotFloor, SizesAreChecked) {
  DMatrix<float> h = DMatrix<float>::Identity(2, 2);
  const std::vector<float> one{1.0f};
  const std::vector<float> two{1.0f, 1.0f};
  std::vector<float> three(3);
  const std::vector<std::uint64_t> chain2{kNoParent, 0};
  EXPECT_THAT([&] { (void)ltl_with_pivot_floor<float>(view_mut(h), chain2, one, {}); },
              faults_with("pivot floors must have 2 elements"));
  // Raises may be empty or have one element per row; three for two rows faults.
  EXPECT_THAT([&] { (void)ltl_with_pivot_floor<float>(view_mut(h), chain2, two, three); },
              faults_with("pivot raises must have 2 elements"));
}

}  // namespace
