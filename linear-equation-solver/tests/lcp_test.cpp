#include "linear_equation_solver/lcp.hpp"

#include <limits>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faults_with.hpp"
#include "linear_equation_solver/gauss_seidel.hpp"
#include "linear_equation_solver/step.hpp"

namespace lcp_test {

namespace {

using lin_eq_solver::view;
using lin_eq_solver::gauss_seidel::GaussSeidel;
using lin_eq_solver::lcp::FrictionBounds;
using lin_eq_solver::lcp::FrictionFactor;
using lin_eq_solver::lcp::MixedDLCP;
using lin_eq_solver::lcp::TangentFriction;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/// Row 0 a contact normal with bounds [0, ∞), row 1 its friction row (μ = 0.5), row 2 a
/// limit row in [−1, 1].
struct Contact {
  Eigen::MatrixXf a = Eigen::MatrixXf::Identity(3, 3);
  std::vector<float> b{0.0f, 0.0f, 0.0f};
  std::vector<float> x{0.0f, 0.0f, 0.0f};
  std::vector<float> lower{0.0f, -9.0f, -1.0f};
  std::vector<float> upper{inf, 9.0f, 1.0f};
  std::vector<float> tolerance{0.0f, 0.0f, 0.0f};
  std::vector<TangentFriction> friction{{}, {1, 0, 0.5f}, {}};

  MixedDLCP problem() { return {view(a), b, x, {friction, lower, upper}, tolerance}; }
};

TEST(FrictionBounds, FrictionRowsFollowTheirNormalRow) {
  Contact c;
  c.x = {4.0f, 0.0f, 0.0f};
  const auto problem = c.problem();
  EXPECT_EQ(problem.get_bound(0), std::make_pair(0.0f, inf));
  EXPECT_EQ(problem.get_bound(1), std::make_pair(-2.0f, 2.0f));  // stored ±9 ignored
  EXPECT_EQ(problem.get_bound(2), std::make_pair(-1.0f, 1.0f));
}

TEST(FrictionBounds, UnorderedOrNanBoundsFault) {
  struct Case {
    const char* name;
    float lower, upper, normal;
    const char* message;
  };
  const Case cases[] = {
      {"lower above upper", 1.0f, 0.5f, 0.0f, "min > max, or either was NaN. min = 1.0, max = 0.5"},
      {"NaN lower", nan, 1.0f, 0.0f, "min > max, or either was NaN. min = NaN, max = 1.0"},
      {"negative normal impulse", 0.0f, 0.0f, -2.0f, "min > max, or either was NaN. min = 1.0, max = -1.0"},
  };
  for (const auto& k : cases) {
    Contact c;
    c.lower[2] = k.lower;
    c.upper[2] = k.upper;
    c.x[0] = k.normal;
    const auto problem = c.problem();
    const std::size_t row = k.normal < 0.0f ? 1 : 2;
    EXPECT_THAT([&] { (void)problem.get_bound(row); }, faults_with(k.message)) << k.name;
    if (row == 2) {
      // A sweep reaches row 2 with the stored bounds and faults the same way.
      auto swept = c.problem();
      EXPECT_THAT([&] { (void)GaussSeidel{}.step(swept); }, faults_with(k.message)) << k.name;
    }
  }
}

TEST(FrictionBounds, NormalRowOutsideXFaults) {
  Contact c;
  c.friction[1].normal_row = 3;
  auto problem = c.problem();
  EXPECT_THAT([&] { (void)problem.get_bound(1); }, faults_with("Matrix index out of bounds."));
  EXPECT_THAT([&] { (void)GaussSeidel{}.step(problem); }, faults_with("Matrix index out of bounds."));
}

TEST(MixedDLCP, ClampXProjectsInRowOrder) {
  Contact c;
  c.x = {-1.0f, 3.0f, nan};
  auto problem = c.problem();
  problem.clamp_x();
  // The normal row is projected to 0 first, so its friction row's bounds are (−0, 0); a NaN
  // iterate goes to the lower bound.
  EXPECT_EQ(c.x, (std::vector<float>{0.0f, 0.0f, -1.0f}));

  Contact later;  // friction row before its normal row: the normal row's old value is used
  later.friction = {{1, 1, 0.5f}, {}, {}};
  later.lower = {-9.0f, 0.0f, -1.0f};
  later.x = {3.0f, 2.0f, 0.0f};
  auto earlier = later.problem();
  earlier.clamp_x();
  EXPECT_EQ(later.x, (std::vector<float>{1.0f, 2.0f, 0.0f}));
}

TEST(MixedDLCP, FrictionRowAfterItsNormalUsesTheSameSweepValue) {
  Contact c;
  c.b = {-4.0f, -5.0f, 0.0f};  // normal wants 4, friction wants 5 but μ·4 = 2
  auto problem = c.problem();
  (void)GaussSeidel{}.step(problem);
  EXPECT_EQ(c.x, (std::vector<float>{4.0f, 2.0f, 0.0f}));
}

TEST(FrictionFactor, FullStepOnFrictionRowsHalfElsewhere) {
  const std::vector<TangentFriction> friction{{}, {1, 0, 0.3f}};
  const FrictionFactor factor{friction};
  EXPECT_EQ(factor.get_factor(0), 0.5f);
  EXPECT_EQ(factor.get_factor(1), 1.0f);
}

}  // namespace

}  // namespace lcp_test
