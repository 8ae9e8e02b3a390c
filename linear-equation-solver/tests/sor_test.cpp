/*
 * Checks the relaxed sweeps of SoR and DynSoR against plain GaussSeidel runs and against values
 * worked out by hand. Each test builds a Problem, which owns the data, takes a MixedDLCP from it
 * and passes that to step, whose writes are read back from the Problem's own x. Comparisons use
 * two Problems of equal size and seed, so both solvers start from identical data without sharing
 * an iterate.
 */
#include "linear_equation_solver/sor.hpp"

#include <limits>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "linear_equation_solver/gauss_seidel.hpp"
#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/step.hpp"

namespace sor_test {

namespace {

using lin_eq_solver::StepStatus;
using lin_eq_solver::view;
using lin_eq_solver::gauss_seidel::GaussSeidel;
using lin_eq_solver::lcp::FrictionFactor;
using lin_eq_solver::lcp::MixedDLCP;
using lin_eq_solver::lcp::TangentFriction;
using lin_eq_solver::sor::DynSoR;
using lin_eq_solver::sor::SoR;

static_assert(lin_eq_solver::Step<DynSoR<FrictionFactor>, MixedDLCP>);

constexpr float inf = std::numeric_limits<float>::infinity();

struct Problem {
  Eigen::MatrixXf a;
  std::vector<float> b, x, lower, upper, tolerance;
  std::vector<TangentFriction> friction;

  explicit Problem(int n, unsigned seed) : a(n, n), b(n), x(n, 0.0f), lower(n, -0.3f), upper(n, 0.4f),
                                           tolerance(n, 1e-7f), friction(n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Eigen::MatrixXf m(n, n);
    for (auto& v : m.reshaped()) v = value(rng);
    // Adding the identity makes the matrix symmetric positive definite with every diagonal entry
    // at least 1, so the division by it is well defined and the bounded problem has one solution.
    a = m * m.transpose() + Eigen::MatrixXf::Identity(n, n);
    for (auto& v : b) v = value(rng);
  }

  // The result refers to this object's storage, so the Problem must outlive it and its vectors
  // must not reallocate while it is in use.
  MixedDLCP problem() { return {view(a), b, x, {friction, lower, upper}, tolerance}; }
};

TEST(SoR, UnitRelaxationMatchesGaussSeidelUpToRounding) {
  Problem gs(6, 3), sor(6, 3);
  auto p_gs = gs.problem();
  auto p_sor = sor.problem();
  for (int k = 0; k < 20; ++k) {
    (void)GaussSeidel{}.step(p_gs);
    (void)SoR{1.0f}.step(p_sor);
    for (int i = 0; i < 6; ++i) ASSERT_NEAR(gs.x[i], sor.x[i], 1e-5f) << "sweep " << k << " row " << i;
  }
}

TEST(SoR, RelaxedStepByHand) {
  Problem p(1, 0);
  p.a(0, 0) = 2.0f;
  p.b = {-4.0f};  // K = 2
  p.lower = {-inf};
  p.upper = {inf};
  p.x = {1.0f};
  auto problem = p.problem();
  const auto result = SoR{1.5f}.step(problem);  // (1 − 1.5)·1 + 1.5·2
  EXPECT_EQ(p.x[0], 2.5f);
  // The residual is the change in x after relaxation, 2.5 − 1, not the unrelaxed distance K − x =
  // 1.
  EXPECT_EQ(result.residual, 1.5f);
  EXPECT_EQ(result.status, StepStatus::NotConverged);
}

TEST(SoR, ConvergesToTheProjectedGaussSeidelFixedPoint) {
  Problem gs(8, 21), sor(8, 21);
  auto p_gs = gs.problem();
  auto p_sor = sor.problem();
  // The sweep runs in the condition, and the cap ends the loop even if Converged is never
  // reported.
  for (int k = 0; k < 500 && GaussSeidel{}.step(p_gs).status != StepStatus::Converged; ++k) {
  }
  for (int k = 0; k < 500 && SoR{1.3f}.step(p_sor).status != StepStatus::Converged; ++k) {
  }
  // At a fixed point x = (1 − w)·x + w·K reduces to x = K, so the factor 1.3 changes the path but
  // not the limit.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(gs.x[i], sor.x[i], 1e-5f) << i;
}

TEST(DynSoR, HalfStepWithoutFrictionFullStepWithIt) {
  // Diagonal A: each row's K is independent of the others, K = (1, 2, 3).
  Problem p(3, 0);
  p.a = Eigen::Vector3f(1.0f, 2.0f, 1.0f).asDiagonal();
  p.b = {-1.0f, -4.0f, -3.0f};
  p.lower.assign(3, -inf);
  p.upper.assign(3, inf);
  p.x = {3.0f, 0.0f, 0.0f};
  auto problem = p.problem();
  // Built before friction[2] is edited, so the second expectation relies on the step seeing later
  // changes to p.friction.
  const DynSoR<FrictionFactor> step{{p.friction}};
  (void)step.step(problem);
  // Half steps: 0.5·3 + 0.5·1 = 2, 0.5·2 = 1 and 0.5·3 = 1.5.
  EXPECT_EQ(p.x, (std::vector<float>{2.0f, 1.0f, 1.5f}));

  p.friction[2] = {1, 0, 10.0f};  // bounds ±10·x0 = ±20: no clamp, full step to 3
  // Assigning the same number of elements reuses the vector's storage, which keeps problem valid.
  // Row 0 moves from 3 to 2 before row 2 takes its bounds from it.
  p.x = {3.0f, 0.0f, 0.0f};
  (void)step.step(problem);
  EXPECT_EQ(p.x, (std::vector<float>{2.0f, 1.0f, 3.0f}));
}

}  // namespace

}  // namespace sor_test
