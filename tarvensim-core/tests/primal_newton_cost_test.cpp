#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/checked_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_cost.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_hessian.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/zone_model_start.hpp"

namespace primal_newton_cost_test {

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton;
using algebra_sparse::csm::CsrMatrixView;
using tarvensim_core::algorithm::impulse_method::solver::constraint::EqualityConstraintsView;
using tarvensim_core::algorithm::impulse_method::solver::constraint::TangentFriction;
using tarvensim_core::algorithm::impulse_method::solver::constraint::UnilateralConstraintsView;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PrimalNewtonCostTest, RowWeightIsTheInverseRegularisedEffectiveMass) {
  struct Case {
    float A, scale, add, floor, weight;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.0f, 0.0f, 1e26f},          // floor 1e-6·1e-20
      {2.0f, 1.0f, 0.0f, 0.0f, 5e5f},           // floor 1e-6·2
      {-2.0f, 1.0f, 0.0f, 0.0f, 5e5f},          // |A|
      {2.0f, 1.5f, 0.5f, 0.0f, 1.0f / 1.5f},    // (0.5·2 + 0.5)
      {2.0f, 0.5f, 0.5f, 0.0f, 5e5f},           // regularisation below the floor
      {2.0f, 1.0f, std::nanf(""), 0.0f, 5e5f},  // NaN ignored by the max
      {2.0f, 1.5f, 0.5f, 1.0f, 1.0f / 1.5f},    // |A| above the W floor: as without it
      {1e-8f, 1.5f, 0.0f, 4.0f, 0.5f},          // a vanishing A: 0.5·4, not 0.5·1e-8
      {0.0f, 1.5f, 0.5f, 4.0f, 0.4f},           // (0.5·4 + 0.5)
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(row_weight(c.A, c.scale, c.add, c.floor), c.weight) << c.A << " " << c.add << " " << c.floor;
}

TEST(PrimalNewtonCostTest, EqualityAndBoundedRowsHaveTheirForceCurvatureAndCost) {
  EXPECT_EQ(equality_row(-0.5f, 2.0f).force, 1.0f);
  EXPECT_EQ(equality_row(0.5f, 2.0f).curvature, 2.0f);
  EXPECT_EQ(equality_row(0.5f, 2.0f).cost, 0.25f);
  struct Case {
    float t, D, lo, hi;
    RowEvaluation expected;
  };
  const Case cases[] = {
      {0.5f, 2.0f, 0.0f, kInf, {0.0f, 0.0f, 0.0f}},       // separated: no force, no cost
      {-0.5f, 2.0f, 0.0f, kInf, {1.0f, 2.0f, 0.25f}},     // pressed: quadratic
      {0.0f, 2.0f, 0.0f, kInf, {-0.0f, 2.0f, 0.0f}},      // y equal to lo: quadratic
      {-1.0f, 2.0f, 0.0f, 1.0f, {1.0f, 0.0f, 0.75f}},     // above hi: linear
      {-0.5f, 2.0f, 0.0f, 1.0f, {1.0f, 2.0f, 0.25f}},     // exactly at hi: quadratic
      {1.0f, 2.0f, -0.5f, 0.5f, {-0.5f, 0.0f, 0.4375f}},  // below a negative lo: linear
  };
  for (const Case& c : cases) {
    const RowEvaluation e = bounded_row(c.t, c.D, c.lo, c.hi);
    EXPECT_FLOAT_EQ(e.force, c.expected.force) << c.t << " " << c.hi;
    EXPECT_FLOAT_EQ(e.curvature, c.expected.curvature) << c.t << " " << c.hi;
    EXPECT_FLOAT_EQ(e.cost, c.expected.cost) << c.t << " " << c.hi;
  }
  // The linear branch continues the quadratic one at the bound.
  const float at_bound = bounded_row(-0.5f, 2.0f, 0.0f, 1.0f).cost;
  EXPECT_NEAR(bounded_row(-0.5001f, 2.0f, 0.0f, 1.0f).cost, at_bound, 2e-4f);
}

/// Unilateral rows given densely (zeros skipped) with their friction records.
struct Rows {
  std::vector<std::uint64_t> offsets{0}, cols;
  std::vector<float> values, zeros, ones, infs;
  std::vector<TangentFriction> friction;
  std::uint64_t n;

  explicit Rows(std::uint64_t n) : n(n) {}
  void add(const std::vector<float>& dense, TangentFriction record = {}) {
    for (std::uint64_t c = 0; c < dense.size(); ++c) {
      if (dense[c] == 0.0f) continue;
      cols.push_back(c);
      values.push_back(dense[c]);
    }
    offsets.push_back(cols.size());
    friction.push_back(record);
    zeros.push_back(0.0f);
    ones.push_back(1.0f);
    infs.push_back(kInf);
  }
  UnilateralConstraintsView view() const {
    return {{offsets, cols, values, n}, friction, zeros, zeros, ones, zeros, zeros, zeros, infs};
  }
};

/// A contact normal (row 0) and its friction (row 1, μ = ½) on two unit-mass DOFs, the
/// model prepared at rest from the normal impulse 2 (friction bounds ±1).
struct PreparedFrictionPair {
  Rows rows{2};
  std::vector<float> inv_mass = {1.0f, 0.0f, 0.0f, 1.0f};
  std::vector<std::uint64_t> block_rows = {0, 2}, block_values = {0, 4};
  ConstraintModel model;

  PreparedFrictionPair() {
    rows.add({1.0f, 0.0f});
    rows.add({0.0f, 1.0f}, {1, 0, 0.5f});
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float> minv{inv_mass, block_rows, block_values, {}};
    model.prepare(EqualityConstraintsView{}, rows.view(), minv, std::vector<float>{0.0f, 0.0f},
                  std::vector<float>{2.0f, 0.0f});
  }
  PreparedFrictionPair(const PreparedFrictionPair&) = delete;
  PreparedFrictionPair& operator=(const PreparedFrictionPair&) = delete;
};

// Each friction row is bounded by ±μ·λₙ of its own normal row; a normal impulse
// that pushes nothing (negative, NaN, infinite) gives the bound 0.
TEST(PrimalNewtonCostTest, ModelBoundsFrictionRowsByMuTimesTheirNormalImpulse) {
  Rows rows(2);
  rows.add({1.0f, 0.0f});                // 0: contact normal
  rows.add({0.0f, 1.0f});                // 1: plain row, bounds [0, +∞)
  rows.add({0.0f, 1.0f}, {1, 0, 0.5f});  // 2: friction of 0
  rows.add({1.0f, 1.0f}, {1, 0, 0.2f});  // 3: friction of 0
  rows.add({0.0f, 1.0f}, {1, 1, 0.4f});  // 4: friction of 1
  const std::vector<float> inv_mass = {0.5f, 0.0f, 0.0f, 0.25f};
  const std::vector<std::uint64_t> block_rows = {0, 2}, block_values = {0, 4};
  const algebra_sparse::diagonal::DiagonalBlockMatrixView<float> minv{inv_mass, block_rows, block_values, {}};
  const std::vector<float> v = {1.0f, 2.0f};
  ConstraintModel model;
  model.prepare(EqualityConstraintsView{}, rows.view(), minv, v, std::vector<float>{2.0f, 5.0f, 7.0f, 7.0f, 7.0f});
  EXPECT_EQ(model.uni_lower, (std::vector<float>{0.0f, 0.0f, -1.0f, -0.4f, -2.0f}));
  EXPECT_EQ(model.uni_upper, (std::vector<float>{kInf, kInf, 1.0f, 0.4f, 2.0f}));
  EXPECT_FLOAT_EQ(model.uni_weights[0], 1.0f / (1e-6f * 0.5f));
  EXPECT_FLOAT_EQ(model.uni_weights[1], 1.0f / (1e-6f * 0.25f));
  EXPECT_FLOAT_EQ(model.largest_friction_bound(rows.view()), 2.0f);

  struct Case {
    float normal_impulse, bound;
  };
  const Case cases[] = {{4.0f, 2.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {kInf, 0.0f}};
  for (const Case& c : cases) {
    const float before = model.uni_upper[2];
    const float change =
        model.bound_friction(rows.view(), std::vector<float>{c.normal_impulse, 5.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(model.uni_upper[2], c.bound) << c.normal_impulse;
    EXPECT_EQ(model.uni_lower[2], -c.bound) << c.normal_impulse;
    EXPECT_FLOAT_EQ(change, std::fabs(c.bound - before)) << c.normal_impulse;
  }
  EXPECT_EQ(model.bound_friction(rows.view(), std::vector<float>{0.0f, 5.0f, 0.0f, 0.0f, 0.0f}, 1.0f), 0.0f);
  EXPECT_EQ(model.uni_upper[1], kInf);
  // Relaxed, a bound moves part of the way; the change reported is the whole way.
  EXPECT_EQ(model.bound_friction(rows.view(), std::vector<float>{4.0f, 5.0f, 0.0f, 0.0f, 0.0f}, 0.5f), 2.0f);
  EXPECT_EQ(model.uni_upper[2], 1.0f);
  EXPECT_EQ(model.uni_lower[2], -1.0f);
  // Over-relaxed past 0, a bound stops at 0.
  model.bound_friction(rows.view(), std::vector<float>{0.0f, 5.0f, 0.0f, 0.0f, 0.0f}, 3.0f);
  EXPECT_EQ(model.uni_upper[2], 0.0f);
  EXPECT_EQ(model.uni_lower[2], 0.0f);

  rows.add({0.0f, 1.0f}, {1, 9, 0.5f});  // names a row outside the island
  EXPECT_EQ(fault_message([&] {
              model.prepare(EqualityConstraintsView{}, rows.view(), minv, v, std::vector<float>(6, 0.0f));
            }),
            "index out of bounds: the len is 6 but the index is 9");
}

// A row's incoming impulse on a bound clamps it there: a plain row's exactly, a friction
// row's within 1e-3 of the largest friction bound (here 1); between its bounds the row
// was quadratic.
TEST(ZoneModelStart, AnImpulseOnABoundClampsItsRowThere) {
  PreparedFrictionPair pair;
  const EqualityConstraintsView eq;
  const UnilateralConstraintsView view = pair.rows.view();
  const PrimalRows rows{eq, view, pair.model};
  const float margin = friction_margin(rows);
  EXPECT_FLOAT_EQ(margin, 1e-3f);
  struct Case {
    std::uint64_t row;
    float impulse;
    std::optional<float> bound;
  };
  const Case cases[] = {{0, 0.0f, 0.0f},      {0, -0.5f, 0.0f},     {0, 1e-9f, std::nullopt}, {1, 1.0f, 1.0f},
                        {1, 0.9995f, 1.0f},   {1, -0.9995f, -1.0f}, {1, 0.99f, std::nullopt}, {1, 0.0f, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(bound_of_impulse(rows, c.row, c.impulse, margin), c.bound) << c.row << ": " << c.impulse;
}

// With the normal row quadratic (λₙ = 2) and the friction row clamped at its lower bound
// (λₜ = −1), the cost's model on two unit masses is ½|v − v_free|² + ½·D·v₀² + v₁, whose
// minimum is v₀ = v_free,₀/(1 + D), v₁ = v_free,₁ − 1; the rows keep those zones there,
// and lose them where the normal row separates or the friction row slides the other way.
TEST(ZoneModelStart, StartsAtTheMinimumUnderTheImpulsesZones) {
  PreparedFrictionPair pair;
  const EqualityConstraintsView eq;
  const UnilateralConstraintsView view = pair.rows.view();
  const PrimalRows rows{eq, view, pair.model};
  CachedPrimalWorkspace w(2, 0, 2);
  w.mass.setIdentity();
  const std::vector<float> v_free = {-1.0f, 3.0f}, lambda = {2.0f, -1.0f};
  const float D = pair.model.uni_weights[0];
  std::vector<float> start(2);
  ASSERT_TRUE(zone_model_start(v_free, rows, lambda, w, start));
  // v_free + d rounds to float steps of 6e-8 near 1.
  EXPECT_NEAR(start[0], -1.0f / (1.0f + D), 1e-7f);
  EXPECT_FLOAT_EQ(start[1], 2.0f);
  EXPECT_TRUE(impulse_zones_hold_at(start, rows, lambda));
  for (const std::vector<float>& v : {std::vector<float>{0.5f, 2.0f}, std::vector<float>{start[0], -2.0f},
                                      std::vector<float>{start[0], 0.0f}})
    EXPECT_FALSE(impulse_zones_hold_at(v, rows, lambda)) << v[0] << ", " << v[1];
}

// The bounds follow the iterate's normal impulse only after Newton's full step (or
// when settled on demand); a move within 1e-3 of the largest bound is left out, and
// a move that reverses the last one goes half-way.
TEST(PrimalNewtonCostTest, FollowedFrictionBoundsMoveAfterFullStepsAndHalveReversals) {
  PreparedFrictionPair pair;
  ConstraintModel& model = pair.model;
  const UnilateralConstraintsView view = pair.rows.view();
  FollowedFrictionBounds bounds(model, view);
  const auto bound_after = [&](bool moved, float upper) {
    EXPECT_TRUE(moved);
    EXPECT_EQ(model.uni_upper[1], upper);
    EXPECT_EQ(model.uni_lower[1], -upper);
  };
  const std::vector<float> pressed = {4.0f, 0.0f}, released = {2.0f, 0.0f};
  EXPECT_FALSE(bounds.follow(pressed));  // no step taken yet
  bounds.step_taken(false);
  EXPECT_FALSE(bounds.follow(pressed));
  EXPECT_EQ(model.uni_upper[1], 1.0f);
  bounds.step_taken(true);
  bound_after(bounds.follow(pressed), 2.0f);
  EXPECT_FALSE(bounds.settle(std::vector<float>{4.002f, 0.0f}));  // 0.001 ≤ 1e-3·2
  EXPECT_EQ(model.uni_upper[1], 2.0f);
  bound_after(bounds.settle(released), 1.5f);  // reverses the move of +1
  bound_after(bounds.settle(released), 1.0f);  // goes on the same way
}

// Moves that shrink by a ratio ρ are extrapolated to their fixed point: targets 2,
// then 2.5 (ρ = ½) put the bound at 3 = 2 + 0.5/(1 − ρ), where a target of 3 leaves
// it. With ρ = 0.95 the move is at most 8 times the plain one.
TEST(PrimalNewtonCostTest, FollowedFrictionBoundsExtrapolateShrinkingMoves) {
  struct Case {
    float second_target, bound;
  };
  const Case cases[] = {{2.5f, 3.0f}, {2.95f, 2.0f + 8.0f * 0.95f}};
  for (const Case& c : cases) {
    PreparedFrictionPair pair;
    ConstraintModel& model = pair.model;
    const UnilateralConstraintsView view = pair.rows.view();
    FollowedFrictionBounds bounds(model, view);
    EXPECT_TRUE(bounds.settle(std::vector<float>{4.0f, 0.0f}));  // a first move: plain
    EXPECT_EQ(model.uni_upper[1], 2.0f);
    EXPECT_TRUE(bounds.settle(std::vector<float>{2.0f * c.second_target, 0.0f}));
    EXPECT_FLOAT_EQ(model.uni_upper[1], c.bound) << c.second_target;
    EXPECT_FLOAT_EQ(model.uni_lower[1], -c.bound) << c.second_target;
  }
  PreparedFrictionPair pair;
  const UnilateralConstraintsView view = pair.rows.view();
  FollowedFrictionBounds bounds(pair.model, view);
  bounds.settle(std::vector<float>{4.0f, 0.0f});
  bounds.settle(std::vector<float>{5.0f, 0.0f});
  EXPECT_FALSE(bounds.settle(std::vector<float>{6.0f, 0.0f}));  // at the fixed point
}

// The step minimising the cost on the line: φ′(α) = a + α·b − Σ f(α)·s. One pressing
// row (D = 2, t = 0.5, s = −1, bounds [0, ∞)) pushes f = 2α − 1 once α > ½, so with
// a = −1, b = 1 the slope is α − 1 up to ½ and 3α − 2 after: the minimum is at ⅔.
TEST(PrimalNewtonCostTest, MinimisingStepFindsTheRootOfTheSlopeOnTheLine) {
  ConstraintModel model;
  model.uni_weights = {2.0f};
  model.uni_lower = {0.0f};
  model.uni_upper = {kInf};
  const std::vector<float> t = {0.5f}, s = {-1.0f};
  struct Case {
    float a, b;
    bool row;
    float alpha;
  };
  const Case cases[] = {
      {-2.0f, 4.0f, false, 0.5f},        // a quadratic: −a/b
      {-2.0f, 2.0f, false, 1.0f},        // Newton's full step
      {-1.00005f, 1.0f, false, 1.0f},    // falling at 1 by less than 1e-4 of the start
      {-2.0f, 1.0f, false, 2.0f},        // still falling at 1: doubled to the minimum
      {-3.0f, 1.0f, false, 3.0f},        // bracketed in (2, 4)
      {1.0f, 1.0f, false, 0.0f},         // rising from the start: no step
      {-1.0f, 1.0f, true, 2.0f / 3.0f},  // across the row's kink
  };
  for (const Case& c : cases) {
    CostLine line{c.a, c.b, {}, {}, {}, {}};
    if (c.row) {
      line.uni_residuals = t;
      line.uni_steps = s;
    }
    EXPECT_NEAR(minimising_step(line, model), c.alpha, 1e-5f) << c.a << " " << c.b;
  }
}

/// n unilateral rows below their lower bound, above their upper bound (a finite one and
/// none) and inside, with residuals t and line steps s.
struct MixedRows {
  ConstraintModel model;
  std::vector<float> t, s;
};

MixedRows mixed_rows(std::size_t n) {
  MixedRows rows{{}, std::vector<float>(n), std::vector<float>(n)};
  for (std::size_t k = 0; k < n; ++k) {
    const float x = static_cast<float>(k);
    rows.model.uni_weights.push_back(0.5f + std::fabs(std::sin(1.3f * x)) * 1e3f);
    rows.model.uni_lower.push_back(k % 3 == 0 ? 0.0f : -0.2f - 0.01f * x);
    rows.model.uni_upper.push_back(k % 4 == 1 ? kInf : 0.3f + 0.02f * x);
    rows.t[k] = 1e-3f * std::sin(0.7f * x + 0.2f);
    rows.s[k] = 0.1f * std::cos(1.1f * x);
  }
  return rows;
}

// φ′ and φ″ at α have the bits of the row-by-row sums, for row counts below, at and across
// the packets of four and eight rows, with rows below their lower bound, above their upper
// bound (a finite one and none) and inside.
TEST(PrimalNewtonCostTest, LineSlopeHasTheBitsOfTheRowByRowSums) {
  for (const std::size_t n : {1, 3, 4, 5, 7, 8, 9, 16, 17, 30, 57}) {
    SCOPED_TRACE(n);
    auto [model, t, s] = mixed_rows(n);
    const CostLine line{-0.25f, 3.0f, {}, {}, t, s};
    for (const float alpha : {0.0f, 0.37f, 1.0f, 4.0f}) {
      float first = line.a + alpha * line.b, second = line.b;
      for (std::size_t k = 0; k < n; ++k) {
        const RowEvaluation e = model.uni_row(k, t[k] + alpha * s[k]);
        first -= e.force * s[k];
        second += e.curvature * (s[k] * s[k]);
      }
      const LineSlope slope = line_slope(alpha, line, model);
      EXPECT_EQ(slope.first, first) << alpha;
      EXPECT_EQ(slope.second, second) << alpha;
    }
  }
}

// The slope at the iterate summed from the forces walked at the rows' residuals, as the
// Newton iteration forms it beside J·d, has `line_slope`'s bits at α = 0 (r + 0·s is r for a
// finite s, a residual of +0 too), and the search from it takes the same step; with an s that
// is not finite both slopes are not finite and neither search steps.
TEST(PrimalNewtonCostTest, TheSlopeAtTheIterateFromTheWalkedForcesHasLineSlopesBits) {
  constexpr std::size_t n = 17;
  for (const float last_step : {0.07f, -0.0f, kInf, std::nanf("")}) {
    SCOPED_TRACE(last_step);
    auto [model, t, s] = mixed_rows(n);
    t[5] = 0.0f;
    s[n - 1] = last_step;
    const CostLine line{-0.25f, 3.0f, {}, {}, t, s};
    float slope = line.a + 0.0f * line.b;
    for (std::size_t k = 0; k < n; ++k) slope -= model.uni_row(k, t[k]).force * s[k];
    const float expected = line_slope(0.0f, line, model).first;
    if (std::isfinite(last_step)) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(slope), std::bit_cast<std::uint32_t>(expected));
    } else {
      EXPECT_FALSE(std::isfinite(slope));
      EXPECT_FALSE(std::isfinite(expected));
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(minimising_step_from(slope, line, model)),
              std::bit_cast<std::uint32_t>(minimising_step(line, model)));
  }
}

// A = J·M⁻¹·Jᵀ uses the off-diagonal entries of a block, not those across blocks;
// the reference adds the velocity bias e·(J·v_start).
TEST(PrimalNewtonCostTest, ModelWeightsUseTheBlockInverseAndReferencesTheBounce) {
  Eigen::Matrix2f block;
  block << 0.5f, 0.1f, 0.1f, 0.25f;
  const std::vector<float> inv_mass = {0.5f, 0.1f, 0.1f, 0.25f, 2.0f};
  const std::vector<std::uint64_t> block_rows = {0, 2, 3}, block_values = {0, 4, 5};
  const algebra_sparse::diagonal::DiagonalBlockMatrixView<float> minv{inv_mass, block_rows, block_values, {}};
  Rows rows(3);
  rows.add({1.0f, -2.0f, 3.0f});
  std::vector<float> bounce = {0.5f}, bias = {0.1f}, scale = {2.0f}, add = {0.0f};
  UnilateralConstraintsView view = rows.view();
  view.uni_bounciness = bounce;
  view.uni_position_error = bias;
  view.uni_inv_eff_mass_scale = scale;
  view.uni_inv_eff_mass_add = add;
  const std::vector<float> v = {1.0f, 1.0f, 1.0f};
  ConstraintModel model;
  model.prepare(EqualityConstraintsView{}, view, minv, v, std::vector<float>{0.0f});
  const Eigen::Vector2f j(1.0f, -2.0f);
  const float A = j.dot(block * j) + 9.0f * 2.0f;
  EXPECT_FLOAT_EQ(model.uni_weights[0], 1.0f / A);
  EXPECT_FLOAT_EQ(model.uni_references[0], 0.1f + 0.5f * 2.0f);
}

TEST(PrimalNewtonCostTest, RankOneWithNegativeZeroWeightAddsNothing) {
  algebra_sparse::DMatrix<float> H = algebra_sparse::DMatrix<float>::Zero(3, 3);
  Rows rows(3);
  rows.add({1.0f, 0.0f, 2.0f});
  add_rank_one(H, rows.view().J_uni.row(0), -0.0f);
  EXPECT_TRUE(H.isZero(0.0f));
  std::vector<float> g = {0.0f, 0.0f, 0.0f};
  add_row_force_and_rank_one(g, H, rows.view().J_uni.row(0), 2.0f, 3.0f);
  EXPECT_EQ(g, (std::vector<float>{-2.0f, 0.0f, -4.0f}));
  EXPECT_EQ(H(0, 0), 3.0f);
  EXPECT_EQ(H(2, 0), 6.0f);
  EXPECT_EQ(H(2, 2), 12.0f);
  EXPECT_EQ(H(0, 2), 0.0f);  // upper triangle untouched
}

TEST(PrimalNewtonCostTest, ConstraintCostSumsEqualityAndBoundedRows) {
  Rows rows(2);
  rows.add({1.0f, 0.0f});                // contact normal
  rows.add({0.0f, 1.0f}, {1, 0, 0.5f});  // its friction row
  std::vector<std::uint64_t> eq_offsets = {0, 1}, eq_cols = {1};
  std::vector<float> eq_values = {1.0f}, eq_bias = {0.5f};
  const EqualityConstraintsView eq{{eq_offsets, eq_cols, eq_values, 2}, eq_bias, {}, {}};
  ConstraintModel model;
  model.eq_weights = {2.0f};
  model.uni_weights = {4.0f, 4.0f};
  model.uni_references = {0.0f, 0.0f};
  model.uni_lower = {0.0f, -0.3f};
  model.uni_upper = {kInf, 0.3f};
  const std::vector<float> v = {-1.0f, 0.2f};
  // The friction row slides: −D·t = −0.8 lies below its bound −0.3.
  const float expected = equality_row(0.7f, 2.0f).cost + bounded_row(-1.0f, 4.0f, 0.0f, kInf).cost +
                         bounded_row(0.2f, 4.0f, -0.3f, 0.3f).cost;
  EXPECT_EQ(bounded_row(0.2f, 4.0f, -0.3f, 0.3f).curvature, 0.0f);
  EXPECT_FLOAT_EQ(evaluate_constraint_cost(v, eq, rows.view(), model), expected);
  EXPECT_GT(expected, 0.0f);
}

}  // namespace

/// A CSR matrix over 6 columns: an empty row, a full one, one entry, scattered entries.
struct CsrRows {
  std::vector<std::uint64_t> offsets = {0, 0, 6, 7, 10};
  std::vector<std::uint64_t> columns = {0, 1, 2, 3, 4, 5, 5, 0, 2, 5};
  std::vector<float> values = {1e7f, -3.0f, 0.1f, 2.5f, -1e-3f, 7.0f, -2.0f, 0.3f, 1e5f, -0.7f};
  CsrMatrixView<float> view(std::uint64_t ncols = 6) const { return {offsets, columns, values, ncols}; }
};

std::string fault_of(const CsrMatrixView<float>& J) {
  return fault_message([&] { const CheckedRows rows(J); });
}

// J_i·x and g −= f·J_i have the bits of the sparse row's own dot product and of the
// entry-by-entry subtraction.
TEST(CheckedRows, RowProductsHaveTheBitsOfTheSparseRowsOwn) {
  const CsrRows m;
  const CheckedRows rows(m.view());
  ASSERT_EQ(rows.num_rows(), 4u);
  const std::vector<float> x = {0.7f, -1.3f, 1e-4f, 3.3f, -2e3f, 0.11f};
  for (std::uint64_t i = 0; i < rows.num_rows(); ++i) {
    const auto row = m.view().row(i);
    EXPECT_EQ(rows.dot(i, x), row.dot(x)) << i;
    std::vector<float> g = x, expected = x;
    for (std::uint64_t a = 0; a < row.nnz(); ++a) expected[row.indices[a]] -= 0.37f * row.values[a];
    rows.subtract_scaled(i, 0.37f, g);
    EXPECT_EQ(g, expected) << i;
    EXPECT_EQ(rows.row(i).indices.size(), row.nnz());
  }
  EXPECT_TRUE(rows.finite_values());
  CsrRows unbounded;
  unbounded.values[4] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(CheckedRows(unbounded.view()).finite_values());
}

// A bad row faults once, when the rows are checked; a vector shorter than the rows'
// columns faults at its walk.
TEST(CheckedRows, BadRowsFaultWhenCheckedAndShortVectorsWhenWalked) {
  CsrRows wide_column;
  wide_column.columns[8] = 6;
  CsrRows past_entries;
  past_entries.offsets.back() = 11;
  CsrRows falling;
  falling.offsets[2] = 0;
  falling.offsets[1] = 3;
  EXPECT_EQ(fault_of(wide_column.view()), "Matrix index out of bounds.");
  EXPECT_EQ(fault_of(past_entries.view()), "range end index 11 out of range for slice of length 10");
  EXPECT_EQ(fault_of(falling.view()), "slice index starts at 3 but ends at 0");
  EXPECT_EQ(CheckedRows(CsrMatrixView<float>{{}, {}, {}, 6}).num_rows(), 0u);
  const CsrRows m;
  const CheckedRows rows(m.view());
  std::vector<float> short_vector(5, 1.0f);
  EXPECT_THROW(rows.dot(1, short_vector), tarven_utils::Fault);
  EXPECT_THROW(rows.subtract_scaled(1, 1.0f, short_vector), tarven_utils::Fault);
  EXPECT_EQ(short_vector, std::vector<float>(5, 1.0f));
}

}  // namespace primal_newton_cost_test
