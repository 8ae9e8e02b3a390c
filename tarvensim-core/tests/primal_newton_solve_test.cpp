#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "island_reference.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

namespace primal_newton_solve_test {

namespace {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::IterationResult;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;
namespace newton = tarvensim_core::algorithm::impulse_method::solver::primal_newton;

constexpr float kDt = 0.01f;
constexpr float kGravity = 9.81f;

SolverParams params_for(SolverType type, SolverBackend backend, std::uint64_t max_iterations = 100,
                        float tolerance = 1e-5f) {
  SolverParams params;
  params.max_iterations = type == SolverType::Newton ? max_iterations : 2000;
  params.tolerance = type == SolverType::Newton ? tolerance : 1e-10f;
  params.solver_type = type;
  params.dt = kDt;
  params.backend = backend;
  return params;
}

IslandedDynamicSystem solved(const HandBuiltWorld& world, const SolverParams& params) {
  IslandedDynamicSystem system;
  world.build(system);
  system.solve(params, nullptr);
  return system;
}

/// v_free = v + dt·x + dt·H⁻¹·(f − c) of every DOF of an undamped world: the step of the
/// world without its rows, which forms it from the acceleration, where a solve with rows
/// forms it from the momentum; the two agree to rounding.
std::vector<float> free_velocity(const HandBuiltWorld& world) {
  HandBuiltWorld free = world;
  free.uni = {};
  free.eq = {};
  return solved(free, params_for(SolverType::Newton, SolverBackend::Dense)).v;
}

void expect_near(const std::vector<float>& actual, const Eigen::VectorXd& expected, double tolerance,
                 const char* what) {
  ASSERT_EQ(actual.size(), static_cast<std::size_t>(expected.size())) << what;
  for (std::size_t k = 0; k < actual.size(); ++k)
    EXPECT_NEAR(actual[k], expected(static_cast<Eigen::Index>(k)),
                tolerance * (1.0 + std::fabs(expected(static_cast<Eigen::Index>(k)))))
        << what << " " << k;
}

/// Frictionless islands: contacts pressed and separated, coupled through a block,
/// softened and scaled rows, restitution, a box-bounded row and equality rows.
/// Every row is softened by `compliance` (the impulse of a row is −D·t, D its
/// weight: a stiff row's impulse carries D times the rounding of its residual).
HandBuiltWorld frictionless_world(float compliance) {
  HandBuiltWorld world;
  world.add_island({spd(3)});
  world.add_island({spd(2, 0.2f), spd(1)});
  world.add_island({spd(2)});
  world.v = {1.0f, -2.0f, 0.5f, 0.3f, -1.0f, 0.2f, 0.0f, 0.4f};
  world.f = {0.0f, 1.0f, -3.0f, 0.5f, 0.0f, 2.0f, 1.0f, 0.0f};
  world.x = {0.2f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.5f};
  world.c = {0.5f, 9.0f, -1.0f, 0.0f, 3.0f, 0.0f, 2.0f, -1.0f};
  world.uni.add({{0, 1.0f}, {1, 0.5f}}, UniParams{.compliance = compliance, .bias = -0.2f});
  world.uni.add({{1, 1.0f}, {2, -1.0f}}, UniParams{.compliance = compliance, .lower = -0.3f, .upper = 0.3f});
  world.uni.add({{2, 1.0f}}, UniParams{.compliance = compliance, .bias = 0.5f});  // separated
  world.uni.add({{0, 0.2f}, {2, 1.0f}}, UniParams{.diag_scale = 1.2f, .compliance = 0.01f}, 0.05f);
  world.uni.add({{4, 1.0f}}, UniParams{.bounciness = 0.5f, .compliance = compliance}, 0.3f);
  world.eq.add({{3, 1.0f}, {5, -1.0f}}, EqParams{.compliance = compliance, .bias = 0.1f}, 0.2f);
  world.eq.add({{3, 1.0f}, {4, 1.0f}}, EqParams{.compliance = 0.05f});
  world.eq.add({{6, 1.0f}, {7, 1.0f}}, EqParams{.diag_scale = 1.1f, .compliance = compliance, .bias = 0.3f});
  return world;
}

class PrimalNewtonBackendTest : public ::testing::TestWithParam<SolverBackend> {};

INSTANTIATE_TEST_SUITE_P(Backends, PrimalNewtonBackendTest,
                         ::testing::Values(SolverBackend::Auto, SolverBackend::Dense, SolverBackend::Sparse),
                         [](const auto& info) {
                           return std::string(info.param == SolverBackend::Auto    ? "Auto"
                                              : info.param == SolverBackend::Dense ? "Dense"
                                                                                   : "Sparse");
                         });

// The Newton cost's minimiser is the solution of the same mixed complementarity
// problem the Gauss–Seidel backend iterates on; stiff rows (no compliance) are
// held to the 1e-6 floor of the row regularisation.
TEST_P(PrimalNewtonBackendTest, FrictionlessIslandsMatchTheExactSolutionAndDensePgs) {
  struct Case {
    float compliance;
    double impulse_tolerance;
  };
  for (const Case& c : {Case{1e-3f, 1e-4}, Case{0.0f, 5e-2}}) {
    SCOPED_TRACE(c.compliance);
    const HandBuiltWorld world = frictionless_world(c.compliance);
    const ReferenceSolution expected = reference_solution(world, kDt);
    const IslandedDynamicSystem newton = solved(world, params_for(SolverType::Newton, GetParam()));
    const IslandedDynamicSystem pgs = solved(world, params_for(SolverType::PGS, SolverBackend::Dense));
    expect_near(newton.v, expected.v, 1e-4, "v");
    expect_near(newton.lambda, expected.lambda, c.impulse_tolerance, "lambda");
    expect_near(newton.eq_lambda, expected.eq_lambda, c.impulse_tolerance, "eq_lambda");
    for (std::size_t k = 0; k < newton.v.size(); ++k) {
      EXPECT_NEAR(newton.v[k], pgs.v[k], 2e-4f) << k;
      EXPECT_NEAR(newton.acceleration[k], (newton.v[k] - world.v[k]) / kDt, 2e-2f) << k;
    }
    for (const auto& result : newton.results) {
      const IterationResult& side =
          result.num_unilateral > 0 ? result.unilateral_iter_result : result.equality_iter_result;
      EXPECT_FALSE(side.discoverage);
      EXPECT_GT(side.num_iter, 0u);
      EXPECT_LT(side.residual, 1e-5f);
    }
    // The separated contact exerts nothing.
    EXPECT_EQ(newton.lambda[2], 0.0f);
  }
}

// Damped islands: the Newton and Gauss–Seidel backends solve the same damped step.
TEST_P(PrimalNewtonBackendTest, DampedIslandsMatchDensePgs) {
  HandBuiltWorld world;
  world.add_island({spd(3)}, true);
  world.d = {0.5f, 0.0f, 2.0f};
  world.v = {1.0f, -1.0f, 0.5f};
  world.c = {0.0f, 30.0f, 0.0f};
  world.damping.push_back({0, 0, 3.0f, {{0, 1.0f}, {2, -1.0f}}});
  world.uni.add({{1, 1.0f}}, UniParams{.compliance = 1e-3f});
  world.uni.add({{0, 1.0f}, {2, 1.0f}}, UniParams{.compliance = 0.1f, .bias = -0.3f});
  const IslandedDynamicSystem newton = solved(world, params_for(SolverType::Newton, GetParam()));
  const IslandedDynamicSystem pgs = solved(world, params_for(SolverType::PGS, SolverBackend::Dense));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(newton.v[k], pgs.v[k], 2e-4f) << k;
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(newton.lambda[k], pgs.lambda[k], 2e-4f) << k;
  EXPECT_GT(newton.lambda[0], 0.0f);
}

// A point mass (x, z) on the ground, its rows softened by a compliance of 1e-4
// (a 0.02 % effect). The normal impulse stops the fall, λn = −m·v_free,n, whether
// the mass slides or not: a slow slide sticks (λt = −m·vx), a fast one slides on
// at vx − μ·λn/m with |λt| = μ·λn and neither lifts nor sinks. The Gauss–Seidel
// backend solves the same rows.
TEST_P(PrimalNewtonBackendTest, FrictionSticksOrSlidesWithinCoulombsBound) {
  constexpr float m = 2.0f;
  constexpr float mu = 0.5f;
  HandBuiltWorld world;
  const std::vector<float> vx = {0.1f, 5.0f};
  for (float speed : vx) {
    const std::uint64_t first = world.add_island({Eigen::MatrixXf(Eigen::Vector2f(m, m).asDiagonal())});
    world.v[first] = speed;
    world.v[first + 1] = -1.0f;
    world.c[first + 1] = m * kGravity;
    const std::uint64_t normal = world.uni.add({{first + 1, 1.0f}}, UniParams{.compliance = 1e-4f});
    world.uni.add({{first, 1.0f}},
                  UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = mu, .compliance = 1e-4f});
  }
  const IslandedDynamicSystem system = solved(world, params_for(SolverType::Newton, GetParam()));
  const IslandedDynamicSystem pgs = solved(world, params_for(SolverType::PGS, SolverBackend::Dense));
  const float normal_impulse = -m * (-1.0f - kDt * kGravity);
  // Sticking.
  EXPECT_NEAR(system.v[0], 0.0f, 1e-3f);
  EXPECT_NEAR(system.v[1], 0.0f, 1e-3f);
  EXPECT_NEAR(system.lambda[0], normal_impulse, 1e-3f);
  EXPECT_NEAR(system.lambda[1], -m * vx[0], 1e-3f);
  // Sliding.
  EXPECT_NEAR(system.v[2], vx[1] - mu * normal_impulse / m, 1e-3f);
  EXPECT_NEAR(system.v[3], 0.0f, 1e-3f);
  EXPECT_NEAR(system.lambda[2], normal_impulse, 1e-3f);
  EXPECT_NEAR(system.lambda[3], -mu * system.lambda[2], 1e-3f);
  for (std::size_t k = 0; k < system.v.size(); ++k) EXPECT_NEAR(system.v[k], pgs.v[k], 1e-3f) << k;
  for (const auto& result : system.results) EXPECT_FALSE(result.unilateral_iter_result.discoverage);
}

// A body of 30 DOFs (the factor-cache path) resting on 12 contacts: every
// contact-normal direction ends at rest or separating, and the impulses satisfy
// M·(v − v_free) = Jᵀ·λ.
TEST_P(PrimalNewtonBackendTest, LargeIslandMatchesTheExactSolution) {
  HandBuiltWorld world;
  world.add_island({spd(30, 0.05f)});
  for (std::uint64_t k = 0; k < 30; ++k) world.c[k] = 3.0f * std::sin(static_cast<float>(k));
  for (std::uint64_t r = 0; r < 10; ++r)
    world.uni.add({{r, 1.0f}, {r + 10, 0.5f}}, UniParams{.compliance = 1e-3f, .bias = -0.01f * static_cast<float>(r)});
  world.uni.add({{29, 1.0f}}, UniParams{.compliance = 1e-3f, .lower = -1.0f, .upper = 1.0f});
  world.eq.add({{20, 1.0f}, {21, -1.0f}}, EqParams{.compliance = 1e-3f});
  const ReferenceSolution expected = reference_solution(world, kDt);
  const IslandedDynamicSystem newton = solved(world, params_for(SolverType::Newton, GetParam()));
  expect_near(newton.v, expected.v, 1e-4, "v");
  expect_near(newton.lambda, expected.lambda, 1e-4, "lambda");
  expect_near(newton.eq_lambda, expected.eq_lambda, 1e-4, "eq_lambda");
  EXPECT_FALSE(newton.results[0].unilateral_iter_result.discoverage);
}

TEST(PrimalNewtonSolveTest, IslandWithoutRowsTakesTheFreeVelocity) {
  HandBuiltWorld world;
  world.add_island({spd(2)});
  world.v = {1.0f, -1.0f};
  world.x = {0.5f, 0.0f};
  world.f = {2.0f, 1.0f};
  world.c = {0.0f, 4.0f};
  const Eigen::Matrix2f H = spd(2);
  const Eigen::Vector2f a = H.inverse() * (H * Eigen::Vector2f(0.5f, 0.0f) + Eigen::Vector2f(2.0f, -3.0f));
  const IslandedDynamicSystem system = solved(world, params_for(SolverType::Newton, SolverBackend::Auto));
  for (Eigen::Index k = 0; k < 2; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_NEAR(system.v[i], world.v[i] + kDt * a(k), 1e-6f);
    EXPECT_NEAR(system.acceleration[i], a(k), 1e-3f);
  }
  EXPECT_EQ(system.results[0].unilateral_iter_result, IterationResult{});
  EXPECT_EQ(system.results[0].equality_iter_result, IterationResult{});
  EXPECT_EQ(system.results[0].num_unilateral, 0u);
}

// How the iteration ends, on one penetrating contact, one separated contact and
// one equality row of a two-DOF island.
TEST(PrimalNewtonSolveTest, IterationLimitsToleranceAndEarlyConvergence) {
  struct Case {
    const char* name;
    float contact_bias;  // < 0: penetrating
    bool equality;
    std::uint64_t max_iterations;
    float tolerance;
    bool moves;  // v differs from v_free
    bool converged;
    std::uint64_t max_iter;  // num_iter ≤ this (exactly this when `exact`)
    bool exact;
  };
  const Case cases[] = {
      {"limit 0: one step at v_free", -1.0f, false, 0, 1e-6f, false, false, 0, true},
      {"limit 0 with a huge tolerance", -1.0f, false, 0, 1e9f, false, true, 0, true},
      {"nothing acts at v_free", 2.0f, false, 100, 1e-6f, false, true, 0, true},
      {"limit reached", -1.0f, true, 1, 0.0f, true, false, 1, true},
      {"converges", -1.0f, true, 100, 1e-6f, true, true, 100, false},
      {"tolerance 0 never converges", -1.0f, true, 100, 0.0f, true, false, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandBuiltWorld world;
    world.add_island({spd(2)});
    world.v = {0.0f, -1.0f};
    world.uni.add({{1, 1.0f}}, UniParams{.bias = c.contact_bias});
    if (c.equality) world.eq.add({{0, 1.0f}, {1, 1.0f}}, EqParams{.bias = 0.2f});
    const std::vector<float> v_free = free_velocity(world);
    const IslandedDynamicSystem system =
        solved(world, params_for(SolverType::Newton, SolverBackend::Dense, c.max_iterations, c.tolerance));
    const IterationResult& uni = system.results[0].unilateral_iter_result;
    EXPECT_EQ(uni.discoverage, !c.converged);
    if (c.exact) {
      EXPECT_EQ(uni.num_iter, c.max_iter);
    } else {
      EXPECT_LE(uni.num_iter, c.max_iter);
    }
    float change = 0.0f;
    for (std::size_t k = 0; k < v_free.size(); ++k) change = std::max(change, std::fabs(system.v[k] - v_free[k]));
    EXPECT_EQ(change > 1e-6f, c.moves) << change;
    EXPECT_EQ(system.results[0].equality_iter_result, c.equality ? uni : IterationResult{});
    EXPECT_EQ(system.results[0].num_equality, c.equality ? 1u : 0u);
    if (!c.moves && c.max_iterations > 0) {
      EXPECT_EQ(system.lambda[0], 0.0f);
    }
  }
}

TEST(PrimalNewtonSolveTest, EqualityOnlyIslandReportsOnTheEqualitySide) {
  HandBuiltWorld world;
  world.add_island({spd(2)});
  world.v = {1.0f, -1.0f};
  world.eq.add({{0, 1.0f}, {1, -1.0f}}, EqParams{});
  const IslandedDynamicSystem system = solved(world, params_for(SolverType::Newton, SolverBackend::Dense));
  EXPECT_EQ(system.results[0].unilateral_iter_result, IterationResult{});
  EXPECT_FALSE(system.results[0].equality_iter_result.discoverage);
  EXPECT_GT(system.results[0].equality_iter_result.num_iter, 0u);
  EXPECT_NEAR(system.v[0], system.v[1], 1e-5f);
}

// Friction rows are bounded one by one, so a contact may carry any number of them,
// softened as the contact rows are.
TEST(PrimalNewtonSolveTest, ContactWithSixFrictionRowsHoldsTheBody) {
  HandBuiltWorld world;
  world.add_island({spd(3)});
  world.v = {0.2f, -0.1f, -1.0f};
  const std::uint64_t normal = world.uni.add({{2, 1.0f}}, UniParams{.compliance = 1e-4f});
  for (int k = 0; k < 6; ++k)
    world.uni.add(
        {{static_cast<std::uint64_t>(k % 2), 1.0f}},
        UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 0.5f, .compliance = 1e-3f});
  for (const SolverBackend backend : {SolverBackend::Dense, SolverBackend::Sparse}) {
    const IslandedDynamicSystem six = solved(world, params_for(SolverType::Newton, backend));
    EXPECT_FALSE(six.results[0].unilateral_iter_result.discoverage);
    // Each row creeps by its impulse times its compliance.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(six.v[k], 0.0f, 1e-3f) << k;
  }
}

/// One pressed plain row on an n-DOF workspace with unit mass; the row touches DOF 0.
struct OneRowProblem {
  explicit OneRowProblem(std::uint64_t n) : w(n, 0, 1), v_free(n, 0.0f) {
    w.mass.setIdentity();
    model.uni_weights = {2.0f};
    model.uni_references = {-1.0f};
    model.uni_lower = lo;
    model.uni_upper = hi;
    uni.J_uni = {offsets, cols, values, n};
    uni.uni_lambda_lower_bound = lo;
    uni.uni_lambda_upper_bound = hi;
  }
  std::vector<std::uint64_t> offsets{0, 1}, cols{0};
  std::vector<float> values{1.0f}, lo{0.0f}, hi{std::numeric_limits<float>::infinity()};
  newton::CachedPrimalWorkspace w;
  std::vector<float> v_free;
  newton::ConstraintModel model;
  tarvensim_core::algorithm::impulse_method::solver::constraint::UnilateralConstraintsView uni;
  tarvensim_core::algorithm::impulse_method::solver::constraint::EqualityConstraintsView eq;
};

// From 24 DOFs on, an evaluation whose rows keep their zones and weights, or change a
// few, leaves the Hessian alone (its cached factor holds or follows); below 24 it is
// always rebuilt.
TEST(PrimalNewtonSolveTest, HessianIsKeptOnlyFrom24DofsWhileFewRowsChange) {
  for (const std::uint64_t n : {23u, 24u}) {
    SCOPED_TRACE(n);
    OneRowProblem p(n);
    const newton::PrimalRows rows{p.eq, p.uni, p.model};
    const newton::PrimalEvaluation first = newton::evaluate_primal_full(p.v_free, rows, p.w);
    EXPECT_FALSE(first.hessian_unchanged);
    EXPECT_EQ(p.w.hessian(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(first.cost, 1.0f);
    EXPECT_EQ(p.w.uni_forces[0], 2.0f);
    EXPECT_EQ(p.w.gradient[0], -2.0f);
    std::vector<float> step(p.w.gradient.begin(), p.w.gradient.end());
    for (float& s : step) s = -s;
    ASSERT_TRUE(newton::solve_cholesky_in_place(p.w.hessian, step, p.w.factor_cache, false));
    EXPECT_FLOAT_EQ(step[0], 2.0f / 3.0f);
    p.w.hessian.setConstant(-7.0f);
    const newton::PrimalEvaluation second = newton::evaluate_primal_full(p.v_free, rows, p.w);
    EXPECT_EQ(second.hessian_unchanged, n >= 24);
    EXPECT_EQ(p.w.hessian(0, 0), n >= 24 ? -7.0f : 3.0f);
    // A row that leaves its quadratic zone: below 24 the Hessian is rebuilt; from 24 on
    // the cached factor drops the row's 2·JᵀJ by a rank-one removal, the Hessian left alone.
    p.w.v[0] = 2.0f;
    p.w.plan.residuals_valid = false;
    EXPECT_EQ(newton::evaluate_primal_full(p.v_free, rows, p.w).hessian_unchanged, n >= 24);
    EXPECT_EQ(p.w.hessian(0, 0), n >= 24 ? -7.0f : 1.0f);
    if (n >= 24) {
      EXPECT_EQ(p.w.factor_cache.factor(0, 0), 1.0f);
    }
  }
}

}  // namespace

namespace {

/// An island of n DOFs in one coupled block with `contacts` frictional contacts
/// (a normal row and two friction rows over several DOFs each), some sliding,
/// some sticking, plus one equality row.
/// J·v of unilateral row `row`.
float row_velocity(const HandBuiltWorld& world, std::uint64_t row, const std::vector<float>& v) {
  float sum = 0.0f;
  for (std::uint64_t e = world.uni.row_offsets[row]; e < world.uni.row_offsets[row + 1]; ++e)
    sum += world.uni.values[e] * v[world.uni.col_indices[e]];
  return sum;
}

HandBuiltWorld frictional_island(std::uint64_t n, std::uint64_t contacts) {
  HandBuiltWorld world;
  world.add_island({spd(n, 0.1f)});
  for (std::uint64_t k = 0; k < n; ++k) {
    world.v[k] = 0.5f * std::sin(1.7f * static_cast<float>(k));
    world.c[k] = 2.0f + std::cos(static_cast<float>(k));
  }
  for (std::uint64_t i = 0; i < contacts; ++i) {
    const std::uint64_t a = (3 * i) % n, b = (3 * i + 1) % n, c = (3 * i + 2) % n;
    const std::uint64_t normal = world.uni.add({{a, 1.0f}, {c, 0.3f}}, UniParams{.compliance = 1e-3f, .bias = -0.02f});
    const UniParams tangent{.kind = 1,
                            .normal_jacobi_index = normal,
                            .friction_coefficient = 0.2f + 0.1f * static_cast<float>(i % 3),
                            .compliance = 1e-3f};
    world.uni.add({{b, 1.0f}, {c, -0.2f}}, tangent);
    world.uni.add({{a, 0.4f}, {c, 1.0f}}, tangent);
  }
  world.eq.add({{0, 1.0f}, {n - 1, -1.0f}}, EqParams{.compliance = 0.01f});
  return world;
}

// Both factorisations minimise the same cost: dense and sparse Newton end at the
// same velocities and forces. The friction bounds have settled on the final
// normal impulses: no friction impulse exceeds μ·λn, and a row that slips is at
// its bound, opposing the slip.
TEST(PrimalNewtonSolveTest, DenseAndSparseAgreeOnFrictionalIslands) {
  for (const auto& [n, contacts] : {std::pair<std::uint64_t, std::uint64_t>{9, 3}, {30, 8}, {150, 50}}) {
    SCOPED_TRACE(n);
    const HandBuiltWorld world = frictional_island(n, contacts);
    const IslandedDynamicSystem dense = solved(world, params_for(SolverType::Newton, SolverBackend::Dense));
    const IslandedDynamicSystem sparse = solved(world, params_for(SolverType::Newton, SolverBackend::Sparse));
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(dense.v[k], sparse.v[k], 1e-4f) << k;
    for (std::size_t k = 0; k < dense.lambda.size(); ++k) EXPECT_NEAR(dense.lambda[k], sparse.lambda[k], 1e-3f) << k;
    EXPECT_NEAR(dense.eq_lambda[0], sparse.eq_lambda[0], 1e-3f);
    EXPECT_FALSE(dense.results[0].unilateral_iter_result.discoverage)
        << dense.results[0].unilateral_iter_result.residual;
    EXPECT_FALSE(sparse.results[0].unilateral_iter_result.discoverage)
        << sparse.results[0].unilateral_iter_result.residual;
    std::uint64_t slipping = 0;
    for (std::uint64_t i = 0; i < contacts; ++i) {
      const float normal = dense.lambda[3 * i];
      EXPECT_GE(normal, 0.0f) << i;  // contacts push, never pull
      const float bound = (0.2f + 0.1f * static_cast<float>(i % 3)) * normal;
      for (std::uint64_t j = 1; j <= 2; ++j) {
        const float impulse = dense.lambda[3 * i + j];
        EXPECT_LE(std::fabs(impulse), bound * 1.002f + 1e-6f) << i << "," << j;
        const float slip = row_velocity(world, 3 * i + j, dense.v);
        // A sticking row creeps by its impulse times its compliance.
        if (std::fabs(slip) > 2e-3f * (1.0f + std::fabs(impulse))) {
          ++slipping;
          EXPECT_NEAR(impulse, slip > 0.0f ? -bound : bound, 2e-3f * bound + 1e-6f) << i << "," << j;
        }
      }
    }
    EXPECT_GT(slipping, 0u);
  }
}

// From 24 DOFs on a solve may start from the minimum of its cost under the zones its
// rows' incoming impulses held (sticking, sliding, separated). Given the impulses of its
// own solution, an island of sticking and sliding contacts starts at that solution; given
// impulses that put its rows in other zones, it still ends at the same minimum.
TEST(PrimalNewtonSolveTest, ImpulsesOfItsSolutionStartALargeIslandAtItsMinimum) {
  HandBuiltWorld world = frictional_island(30, 8);
  const SolverParams params = params_for(SolverType::Newton, SolverBackend::Dense);
  const IslandedDynamicSystem cold = solved(world, params);
  const std::uint64_t cold_iterations = cold.results[0].unilateral_iter_result.num_iter;
  std::vector<float> reversed = cold.lambda;
  for (float& impulse : reversed) impulse = -impulse;
  struct Case {
    const char* name;
    std::vector<float> impulses;
    std::uint64_t most_iterations;
  };
  // Each solve leaves its friction bounds within a thousandth of the largest of their
  // targets, so two solves' friction impulses may differ by twice that.
  const float largest = *std::max_element(cold.lambda.begin(), cold.lambda.end());
  const float impulse_tolerance = 2.0f * newton::FollowedFrictionBounds::kTolerance * largest;
  for (const Case& c : {Case{"the solution's", cold.lambda, 0}, Case{"reversed", reversed, 2 * cold_iterations},
                        Case{"no", std::vector<float>(cold.lambda.size(), 0.0f), cold_iterations}}) {
    SCOPED_TRACE(c.name);
    world.uni.warm_start = c.impulses;
    const IslandedDynamicSystem warm = solved(world, params);
    const IterationResult& result = warm.results[0].unilateral_iter_result;
    std::printf("%s impulses: %lu iterations, %lu from none\n", c.name, result.num_iter, cold_iterations);
    EXPECT_FALSE(result.discoverage) << result.residual;
    EXPECT_LE(result.num_iter, c.most_iterations);
    for (std::size_t k = 0; k < warm.v.size(); ++k) EXPECT_NEAR(warm.v[k], cold.v[k], 1e-4f) << k;
    for (std::size_t k = 0; k < warm.lambda.size(); ++k) EXPECT_NEAR(warm.lambda[k], cold.lambda[k], impulse_tolerance) << k;
  }
}

}  // namespace

namespace {

// A point mass sliding with its two DOFs coupled by the mass matrix (M = [[m, c],
// [c, m]]): the friction impulse λt also moves the normal velocity, so holding it
// at 0 takes λn = (c·λt − det M·vz_free)/m, and with λt = −μ·λn each move of the
// bound μ·λn is −μ·c/m times the last: 0.95 for c = −1.9, which plain moves cross
// in some 80 iterations. The solve settles on Coulomb's law within 12: no normal
// velocity, λt = −μ·λn against the slip, and M·(v − v_free) = Jᵀ·λ.
TEST(PrimalNewtonSolveTest, FrictionBoundCoupledToItsNormalSettlesOnCoulombsLaw) {
  constexpr float m = 2.0f;
  constexpr float mu = 1.0f;
  for (const float c : {1.6f, -0.5f, -1.6f, -1.9f}) {
    SCOPED_TRACE(c);
    HandBuiltWorld world;
    // A third, free DOF keeps this island's workspace shape apart from the other
    // tests' two-DOF islands.
    Eigen::Matrix3f mass;
    mass << m, c, 0.0f, c, m, 0.0f, 0.0f, 0.0f, m;
    world.add_island({Eigen::MatrixXf(mass)});
    world.v = {3.0f, -1.0f, 0.0f};
    world.c = {0.0f, m * kGravity, 0.0f};
    const std::uint64_t normal = world.uni.add({{1, 1.0f}}, UniParams{.compliance = 1e-5f});
    world.uni.add({{0, 1.0f}},
                  UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = mu, .compliance = 1e-5f});
    const std::vector<float> v_free = free_velocity(world);
    for (const SolverBackend backend : {SolverBackend::Dense, SolverBackend::Sparse}) {
      const IslandedDynamicSystem system = solved(world, params_for(SolverType::Newton, backend));
      const IterationResult& result = system.results[0].unilateral_iter_result;
      EXPECT_FALSE(result.discoverage) << result.residual;
      EXPECT_LE(result.num_iter, 12u);
      const float normal_impulse = system.lambda[0];
      const float slip = system.v[0];
      EXPECT_GT(normal_impulse, 0.0f);
      EXPECT_GT(slip, 0.1f);
      EXPECT_NEAR(system.v[1], 0.0f, 1e-3f);
      EXPECT_NEAR(system.lambda[1], -mu * normal_impulse, 2e-3f * normal_impulse);
      const Eigen::Vector3f momentum =
          mass * Eigen::Vector3f(system.v[0] - v_free[0], system.v[1] - v_free[1], system.v[2] - v_free[2]);
      EXPECT_NEAR(momentum(0), system.lambda[1], 1e-3f * normal_impulse);
      EXPECT_NEAR(momentum(1), system.lambda[0], 1e-3f * normal_impulse);
    }
  }
}

}  // namespace

}  // namespace primal_newton_solve_test
