#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/contact_inputs.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_hessian.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/elliptic_cone.hpp"

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton;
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

struct ConeCase {
  const char* name;
  std::vector<float> t, D, mu;
  std::uint8_t zone;
};

const ConeCase kConeCases[] = {
    {"frictionless pressed", {-0.2f, 0.3f}, {2.0f, 3.0f}, {0.0f}, kZoneQuadratic},
    {"frictionless separated", {0.2f, 0.3f}, {2.0f, 3.0f}, {0.0f}, kZoneFree},
    {"no tangential motion, separated", {0.1f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {0.5f, 0.5f}, kZoneFree},
    {"no tangential motion, pressed", {-0.1f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {0.5f, 0.5f}, kZoneQuadratic},
    {"separating", {0.5f, 0.1f, -0.2f}, {2.0f, 2.0f, 2.0f}, {0.5f, 0.5f}, kZoneFree},
    {"sticking", {-1.0f, 0.1f, -0.2f}, {2.0f, 2.0f, 2.0f}, {0.5f, 0.5f}, kZoneQuadratic},
    {"sliding", {-0.1f, 0.5f, -0.4f}, {2.0f, 3.0f, 3.0f}, {0.5f, 0.7f}, kZoneCone},
    {"sliding, six rows",
     {-0.1f, 0.5f, -0.4f, 0.2f, 0.1f, -0.3f},
     {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f},
     {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
     kZoneCone},
};

double cone_cost(const ConeCase& c, const std::vector<float>& t) { return elliptic_cone_cost(t, c.D, c.mu); }

// Forces are −∂cost/∂t and the block is ∂²cost/∂t², checked by central differences.
TEST(PrimalNewtonCostTest, EllipticConeZonesForcesAndCurvatureMatchItsCost) {
  for (const ConeCase& c : kConeCases) {
    SCOPED_TRACE(c.name);
    const ConeEvaluation e = elliptic_cone_potential(c.t, c.D, c.mu);
    EXPECT_EQ(e.zone, c.zone);
    EXPECT_EQ(e.cost, elliptic_cone_cost(c.t, c.D, c.mu));
    const std::size_t d = c.t.size();
    constexpr float h = 1e-3f;
    for (std::size_t j = 0; j < d; ++j) {
      std::vector<float> up = c.t, down = c.t;
      up[j] += h;
      down[j] -= h;
      const double slope = (cone_cost(c, up) - cone_cost(c, down)) / (2.0 * h);
      EXPECT_NEAR(-e.forces[j], slope, 2e-3 * (1.0 + std::fabs(slope))) << "row " << j;
      const ConeEvaluation eu = elliptic_cone_potential(up, c.D, c.mu);
      const ConeEvaluation ed = elliptic_cone_potential(down, c.D, c.mu);
      for (std::size_t k = 0; k < d; ++k) {
        const double curvature = -(eu.forces[k] - ed.forces[k]) / (2.0 * h);
        EXPECT_NEAR(e.at(k, j), curvature, 5e-3 * (1.0 + std::fabs(curvature))) << k << "," << j;
        EXPECT_EQ(e.at(k, j), e.at(j, k));
      }
    }
    for (std::size_t j = d; j < kMaxContactDim; ++j) EXPECT_EQ(e.forces[j], 0.0f);
    if (c.zone == kZoneFree) {
      EXPECT_EQ(e.cost, 0.0f);
    }
  }
}

// On the cone surface the friction force is μ times the normal force, opposing
// the tangential residual; inside the cone each row acts alone.
TEST(PrimalNewtonCostTest, ConeForcesLieOnTheCone) {
  const std::vector<float> D = {4.0f, 4.0f, 4.0f};
  const std::vector<float> mu = {0.5f, 0.5f};
  const ConeEvaluation sliding = elliptic_cone_potential(std::vector<float>{-0.1f, 0.6f, -0.8f}, D, mu);
  ASSERT_EQ(sliding.zone, kZoneCone);
  const float tangential = std::hypot(sliding.forces[1], sliding.forces[2]);
  EXPECT_NEAR(tangential, 0.5f * sliding.forces[0], 1e-5f);
  EXPECT_NEAR(sliding.forces[1] / sliding.forces[2], 0.6f / -0.8f, 1e-5f);
  EXPECT_LT(sliding.forces[1], 0.0f);
  const ConeEvaluation frictionless = elliptic_cone_potential(std::vector<float>{-0.1f, 0.6f},
                                                              std::vector<float>{4.0f, 4.0f}, std::vector<float>{0.0f});
  EXPECT_FLOAT_EQ(frictionless.forces[0], 0.4f);
  EXPECT_EQ(frictionless.forces[1], 0.0f);
  EXPECT_EQ(frictionless.at(1, 1), 0.0f);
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

TEST(PrimalNewtonCostTest, ModelGroupsTangentRowsAtTheirNormalRow) {
  Rows rows(2);
  rows.add({1.0f, 0.0f});                                            // 0: contact normal
  rows.add({0.0f, 1.0f});                                            // 1: plain row
  for (int k = 0; k < 5; ++k) rows.add({0.0f, 1.0f}, {1, 0, 0.5f});  // 2…6: tangents of 0
  const std::vector<float> inv_mass = {0.5f, 0.0f, 0.0f, 0.25f};
  const std::vector<std::uint64_t> block_rows = {0, 2}, block_values = {0, 4};
  const algebra_sparse::diagonal::DiagonalBlockMatrixView<float> minv{inv_mass, block_rows, block_values, {}};
  const std::vector<float> v = {1.0f, 2.0f};
  ConstraintModel model;
  model.prepare(EqualityConstraintsView{}, rows.view(), minv, v);
  EXPECT_EQ(model.primary_rows, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(model.contact_groups[0].tangent_count, 5);
  EXPECT_EQ(model.contact_groups[0].tangent_rows, (std::array<std::uint64_t, 5>{2, 3, 4, 5, 6}));
  EXPECT_EQ(model.contact_groups[1].tangent_count, 0);
  EXPECT_FLOAT_EQ(model.uni_weights[0], 1.0f / (1e-6f * 0.5f));
  EXPECT_FLOAT_EQ(model.uni_weights[1], 1.0f / (1e-6f * 0.25f));

  rows.add({0.0f, 1.0f}, {1, 0, 0.5f});  // a sixth tangent
  EXPECT_EQ(fault_message([&] { model.prepare(EqualityConstraintsView{}, rows.view(), minv, v); }),
            "contact has more than 5 tangent constraints");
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
  model.prepare(EqualityConstraintsView{}, view, minv, v);
  const Eigen::Vector2f j(1.0f, -2.0f);
  const float A = j.dot(block * j) + 9.0f * 2.0f;
  EXPECT_FLOAT_EQ(model.uni_weights[0], 1.0f / A);
  EXPECT_FLOAT_EQ(model.uni_references[0], 0.1f + 0.5f * 2.0f);
}

TEST(PrimalNewtonCostTest, ContactGatheringChecksItsRecord) {
  Rows rows(2);
  rows.add({1.0f, 0.0f});
  rows.add({0.0f, 1.0f});  // no friction record
  ConstraintModel model;
  model.uni_weights = {1.0f, 1.0f};
  model.uni_references = {0.0f, 0.0f};
  ContactTangents group;
  group.tangent_rows[0] = 1;
  group.tangent_count = 1;
  const std::vector<float> v = {0.0f, 0.0f};
  EXPECT_EQ(fault_message([&] { fill_contact_inputs(0, group, v, rows.view(), model); }),
            "contact tangent must carry friction metadata");
  group.tangent_count = 6;
  EXPECT_EQ(fault_message([&] { fill_contact_inputs(0, group, v, rows.view(), model); }),
            "elliptic contact dimension 7 exceeds supported maximum 6");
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

// J_cᵀ·B·J_c over a contact whose rows share columns, against the dense product.
TEST(PrimalNewtonCostTest, ContactBlockHessianSumsSharedColumnsOnce) {
  Rows rows(5);
  rows.add({0.0f, 1.0f, 0.0f, 2.0f, 0.0f});
  rows.add({0.5f, -1.0f, 0.0f, 0.0f, 0.0f}, {1, 0, 0.3f});
  rows.add({0.0f, 0.0f, 0.0f, 1.5f, -0.5f}, {1, 0, 0.3f});
  const ConeEvaluation cone = elliptic_cone_potential(
      std::vector<float>{-0.1f, 0.5f, -0.4f}, std::vector<float>{2.0f, 3.0f, 3.0f}, std::vector<float>{0.5f, 0.5f});
  ASSERT_EQ(cone.zone, kZoneCone);
  ContactTangents group;
  group.tangent_rows = {1, 2, 0, 0, 0};
  group.tangent_count = 2;
  algebra_sparse::DMatrix<float> H = algebra_sparse::DMatrix<float>::Zero(5, 5);
  ContactHessianScratch scratch(5);
  add_dense_contact_block_hessian(H, rows.view(), 0, group, cone.block, scratch);
  Eigen::MatrixXf J = rows.view().J_uni.to_dense();
  Eigen::Matrix3f B;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) B(i, k) = cone.at(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(k));
  const Eigen::MatrixXf expected = J.transpose() * B * J;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r) EXPECT_NEAR(H(r, c), r >= c ? expected(r, c) : 0.0f, 1e-4f) << r << "," << c;
  for (bool mark : scratch.marks) EXPECT_FALSE(mark);
  // Column 2 is touched by no row.
  EXPECT_EQ(H(2, 2), 0.0f);
}

TEST(PrimalNewtonCostTest, ConstraintCostSumsEqualityRowsRowsAndCones) {
  Rows rows(2);
  rows.add({1.0f, 0.0f});                // contact normal
  rows.add({0.0f, 1.0f}, {1, 0, 0.5f});  // its tangent
  std::vector<std::uint64_t> eq_offsets = {0, 1}, eq_cols = {1};
  std::vector<float> eq_values = {1.0f}, eq_bias = {0.5f};
  const EqualityConstraintsView eq{{eq_offsets, eq_cols, eq_values, 2}, eq_bias, {}, {}};
  ConstraintModel model;
  model.eq_weights = {2.0f};
  model.uni_weights = {4.0f, 4.0f};
  model.uni_references = {0.0f, 0.0f};
  model.contact_groups.resize(2);
  model.contact_groups[0].tangent_rows[0] = 1;
  model.contact_groups[0].tangent_count = 1;
  model.primary_rows = {0};
  const std::vector<float> v = {-1.0f, 0.2f};
  const float expected =
      equality_row(0.7f, 2.0f).cost +
      elliptic_cone_cost(std::vector<float>{-1.0f, 0.2f}, std::vector<float>{4.0f, 4.0f}, std::vector<float>{0.5f});
  EXPECT_FLOAT_EQ(evaluate_constraint_cost(v, eq, rows.view(), model), expected);
  EXPECT_GT(expected, 0.0f);
}

}  // namespace
