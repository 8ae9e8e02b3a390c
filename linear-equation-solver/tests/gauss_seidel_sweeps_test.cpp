#include "linear_equation_solver/gauss_seidel_sweeps.hpp"

#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "faults_with.hpp"
#include "linear_equation_solver/gauss_seidel.hpp"
#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "linear_equation_solver/step.hpp"

// A named namespace: the tests are compiled as one unit.
namespace gauss_seidel_sweeps_test {

using lin_eq_solver::MlcpStepResult;
using lin_eq_solver::StepStatus;
using lin_eq_solver::view;
using lin_eq_solver::gauss_seidel::GaussSeidel;
using lin_eq_solver::gauss_seidel::GaussSeidelSweeps;
using lin_eq_solver::lcp::MixedDLCP;
using lin_eq_solver::lcp::TangentFriction;

constexpr float inf = std::numeric_limits<float>::infinity();

/// A contact-like problem of n rows: a non-symmetric A and rows in threes, a normal row
/// (x ≥ 0), a friction row of it, then one boxed tightly enough to be clamped (every other
/// time; free the other).
struct Problem {
  Eigen::MatrixXf a;
  std::vector<float> b, x, lower, upper, tolerance;
  std::vector<TangentFriction> friction;

  Problem(int n, unsigned seed)
      : a(n, n), b(n), x(n), lower(n, -inf), upper(n, inf), tolerance(n, 0.0f), friction(n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (auto& v : a.reshaped()) v = value(rng);
    a.diagonal().array() += static_cast<float>(n) * 0.5f;
    for (auto& v : b) v = 4.0f * value(rng);
    for (auto& v : x) v = value(rng);
    for (int i = 0; i < n; ++i) {
      const auto r = static_cast<std::size_t>(i);
      if (i % 3 == 1) {
        lower[r] = 0.0f;
      } else if (i % 3 == 2) {
        friction[r] = {1, r - 1, 0.5f};
      } else if (i % 2 == 0) {
        lower[r] = -0.01f;
        upper[r] = 0.01f;
      }
    }
  }

  MixedDLCP problem() { return {view(a), b, x, {friction, lower, upper}, tolerance}; }
};

void expect_same(const MlcpStepResult& carried, const MlcpStepResult& fresh, int n, int sweep) {
  EXPECT_EQ(carried.status, fresh.status) << "n=" << n << " sweep " << sweep;
  EXPECT_EQ(carried.residual, fresh.residual) << "n=" << n << " sweep " << sweep;
  EXPECT_EQ(carried.sum_sq, fresh.sum_sq) << "n=" << n << " sweep " << sweep;
}

TEST(GaussSeidelSweeps, CarriedSweepsGiveTheFreshSweepsBitForBit) {
  // Fewer rows than either packet, every remainder of the packets of four and eight rows,
  // a humanoid-sized problem and sizes around the blocks the row sums are kept in; rows
  // clamped at their bounds and friction rows, whose bounds move with the sweep.
  constexpr int block = static_cast<int>(lin_eq_solver::detail::RowSums<4>::kRows);
  for (const int n : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 24, 29, block - 1, block, block + 1,
                      block + 3, 2 * block + 5}) {
    Problem carried(n, static_cast<unsigned>(70 + n));
    Problem fresh = carried;
    auto carried_problem = carried.problem();
    auto fresh_problem = fresh.problem();
    carried_problem.clamp_x();
    fresh_problem.clamp_x();
    std::vector<float> reciprocals(static_cast<std::size_t>(n));
    GaussSeidelSweeps sweeps(carried_problem, reciprocals);
    bool clamped = false;
    for (int sweep = 0; sweep < 6; ++sweep) {
      expect_same(sweeps.step(), GaussSeidel{}.step(fresh_problem), n, sweep);
      EXPECT_EQ(carried.x, fresh.x) << "n=" << n << " sweep " << sweep;
      for (int i = 0; i < n; i += 6) {
        const float x_i = carried.x[static_cast<std::size_t>(i)];
        clamped = clamped || x_i == 0.01f || x_i == -0.01f;
      }
    }
    EXPECT_TRUE(clamped) << "n=" << n;
  }
}

TEST(GaussSeidelSweeps, ASweepThatStopsCarriesNothingIntoTheNext) {
  // Row 6's K is infinite from x_9 = 1e30, which no sweep reaches: every sweep stops at
  // row 6, having added only columns 0 … 5 into the carried sums, so each next sweep must
  // sum its first rows afresh (with x_9's terms, which dominate them).
  const int n = 12;
  Problem carried(n, 5);
  carried.a(6, 9) = 3e38f;
  carried.x[9] = 1e30f;
  Problem fresh = carried;
  auto carried_problem = carried.problem();
  auto fresh_problem = fresh.problem();
  std::vector<float> reciprocals(n);
  GaussSeidelSweeps sweeps(carried_problem, reciprocals);
  for (int sweep = 0; sweep < 3; ++sweep) {
    const MlcpStepResult stopped = sweeps.step();
    expect_same(stopped, GaussSeidel{}.step(fresh_problem), n, sweep);
    EXPECT_EQ(stopped.status, StepStatus::NonFinite);
    EXPECT_EQ(carried.x, fresh.x) << "sweep " << sweep;
  }
}

TEST(GaussSeidelSweeps, RoomForFewerReciprocalsThanRowsFaults) {
  Problem p(9, 3);
  auto problem = p.problem();
  std::vector<float> reciprocals(8);
  EXPECT_THAT([&] { GaussSeidelSweeps sweeps(problem, reciprocals); }, faults_with("Matrix index out of bounds."));
}

}  // namespace gauss_seidel_sweeps_test
