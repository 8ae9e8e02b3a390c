#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/scale_add_diag_elements.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/dense_inverse.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace {

using island_fixtures::kNone;
using namespace tarvensim_core::algorithm::impulse_method::solver;
using algebra_sparse::diagonal::DiagonalBlockMatrixViewMut;
using tarven_utils::mem::object::ObjectPoolsCell;

constexpr float kDt = 0.1f;

/// One block of n DOFs with its storage and an elimination tree.
struct OneBlock {
  Eigen::MatrixXf values;
  std::vector<std::uint64_t> row_offsets;
  std::vector<std::uint64_t> element_offsets;
  std::vector<std::uint64_t> row_to_block;
  std::vector<std::uint64_t> parents;

  OneBlock(Eigen::MatrixXf block, std::vector<std::uint64_t> tree)
      : values(std::move(block)),
        row_offsets{0, static_cast<std::uint64_t>(values.rows())},
        element_offsets{0, static_cast<std::uint64_t>(values.size())},
        row_to_block(static_cast<std::size_t>(values.rows()), 0),
        parents(std::move(tree)) {}

  DiagonalBlockMatrixViewMut<float> view() {
    return {std::span<float>(values.data(), static_cast<std::size_t>(values.size())), row_offsets, element_offsets,
            row_to_block};
  }
};

/// One damping force on block 0 with the given (local DOF, value) entries.
struct OneForce {
  algebra_sparse::csv_set::CsVecSet<float> jacobians;
  std::vector<std::uint64_t> groups{0};
  std::vector<float> coefficients;

  OneForce(float coefficient, std::uint64_t dim, const std::vector<std::pair<std::uint64_t, float>>& entries)
      : coefficients{coefficient} {
    auto builder = jacobians.builder(dim, 1e-4f);
    for (const auto& [index, value] : entries) builder.push(index, value);
  }
  common::DampingView view() const { return {jacobians.as_view(), groups, coefficients}; }
};

TEST(ImpulseDampingTest, JointDampingScalesTheDiagonal) {
  OneBlock block(island_fixtures::spd(2), island_fixtures::chain(2));
  const Eigen::MatrixXf before = block.values;
  const std::vector<float> d = {0.0f, 3.0f};
  auto H = block.view();
  common::apply_joint_damping(H, d, kDt);
  EXPECT_EQ(block.values(0, 0), before(0, 0));
  EXPECT_FLOAT_EQ(block.values(1, 1), before(1, 1) * (1.0f + kDt * 3.0f));
  EXPECT_EQ(block.values(1, 0), before(1, 0));

  // Acceleration form: the right-hand side loses d·H_jj·w.
  OneBlock again(island_fixtures::spd(2), island_fixtures::chain(2));
  std::vector<float> r = {1.0f, 1.0f};
  const std::vector<float> w = {2.0f, 2.0f};
  auto H2 = again.view();
  common::apply_joint_damping_with_acceleration_rhs(H2, d, w, r, kDt);
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_FLOAT_EQ(r[1], 1.0f - 3.0f * before(1, 1) * 2.0f);
  EXPECT_FLOAT_EQ(again.values(1, 1), block.values(1, 1));
}

TEST(ImpulseDampingTest, GeneralizedDampingAddsDtCJtJAndMergesTheTree) {
  struct Case {
    float coefficient;
    std::vector<std::pair<std::uint64_t, float>> entries;
    std::vector<std::uint64_t> parents_after;
  };
  // A star: DOFs 1 and 2 hang from 0, DOF 3 from 1.
  const std::vector<std::uint64_t> star = {kNone, 0, 0, 1};
  const Case cases[] = {
      {2.0f, {{2, 1.5f}}, star},                     // one entry: one diagonal element, tree untouched
      {2.0f, {{1, 1.0f}, {3, -1.0f}}, star},         // 1 is already an ancestor of 3
      {2.0f, {{1, 1.0f}, {2, 2.0f}}, {kNone, 0, 1, 1}},  // different branches: 1 becomes 2's parent
      {0.0f, {{1, 1.0f}, {2, 2.0f}}, star},          // zero coefficient: skipped
      {-0.0f, {{1, 1.0f}, {2, 2.0f}}, star},         // −0.0 too
  };
  for (const Case& c : cases) {
    OneBlock block(Eigen::MatrixXf::Identity(4, 4), star);
    const OneForce force(c.coefficient, 4, c.entries);
    auto H = block.view();
    common::apply_generalized_damping(H, block.parents, force.view(), kDt);
    Eigen::MatrixXf expected = Eigen::MatrixXf::Identity(4, 4);
    if (c.coefficient != 0.0f) {
      Eigen::VectorXf J = Eigen::VectorXf::Zero(4);
      for (const auto& [k, value] : c.entries) J(static_cast<Eigen::Index>(k)) = value;
      expected += kDt * c.coefficient * J * J.transpose();
    }
    EXPECT_TRUE(block.values.isApprox(expected, 1e-6f)) << block.values;
    EXPECT_EQ(block.parents, c.parents_after);
  }
  // A NaN coefficient is not skipped.
  OneBlock block(Eigen::MatrixXf::Identity(2, 2), island_fixtures::chain(2));
  const OneForce force(std::numeric_limits<float>::quiet_NaN(), 2, {{0, 1.0f}});
  auto H = block.view();
  common::apply_generalized_damping(H, block.parents, force.view(), kDt);
  EXPECT_TRUE(std::isnan(block.values(0, 0)));
}

// Forces on two blocks, interleaved: each lands in its own block, and a force of
// coefficient 0 is skipped before its block is looked up (7 is no block).
TEST(ImpulseDampingTest, GeneralizedDampingFindsEachForcesBlock) {
  // Block 0 is 1 × 1, block 1 is 2 × 2 (column-major after it), both identities.
  std::vector<float> values = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  const std::vector<std::uint64_t> row_offsets = {0, 1, 3};
  const std::vector<std::uint64_t> element_offsets = {0, 1, 5};
  const std::vector<std::uint64_t> row_to_block = {0, 1, 1};
  std::vector<std::uint64_t> parents = {kNone, kNone, 0};
  DiagonalBlockMatrixViewMut<float> H{values, row_offsets, element_offsets, row_to_block};

  struct Force {
    std::uint64_t block;
    float coefficient;
    std::uint64_t dim;
    std::vector<std::pair<std::uint64_t, float>> entries;
  };
  const std::vector<Force> forces = {
      {1, 2.0f, 2, {{1, 1.0f}}},
      {7, 0.0f, 1, {{0, 1.0f}}},
      {0, 3.0f, 1, {{0, 2.0f}}},
      {1, 1.0f, 2, {{0, 1.0f}, {1, 1.0f}}},
  };
  algebra_sparse::csv_set::CsVecSet<float> jacobians;
  std::vector<std::uint64_t> blocks;
  std::vector<float> coefficients;
  for (const Force& f : forces) {
    auto builder = jacobians.builder(f.dim, 1e-4f);
    for (const auto& [index, value] : f.entries) builder.push(index, value);
    blocks.push_back(f.block);
    coefficients.push_back(f.coefficient);
  }
  common::apply_generalized_damping(H, parents, {jacobians.as_view(), blocks, coefficients}, kDt);
  EXPECT_FLOAT_EQ(values[0], 1.0f + kDt * 3.0f * 4.0f);
  EXPECT_FLOAT_EQ(values[1], 1.0f + kDt * 1.0f);
  EXPECT_FLOAT_EQ(values[2], kDt * 1.0f);
  EXPECT_FLOAT_EQ(values[3], kDt * 1.0f);
  EXPECT_FLOAT_EQ(values[4], 1.0f + kDt * 2.0f + kDt * 1.0f);
  EXPECT_EQ(parents, (std::vector<std::uint64_t>{kNone, kNone, 0}));
}

TEST(ImpulseDampingTest, DampingViewValidatesItsForces) {
  const OneForce force(1.0f, 2, {{0, 1.0f}});
  common::DampingView view = force.view();
  EXPECT_NO_THROW(view.validate(1));
  EXPECT_EQ(fault_message([&] { view.validate(0); }), "mass group index 0 out of bounds (num_mass_groups = 0)");
  const std::vector<float> two = {1.0f, 2.0f};
  common::DampingView more_coefficients = view;
  more_coefficients.coefficients = two;
  EXPECT_EQ(fault_message([&] { more_coefficients.validate(1); }), "jacobian length must equal damping length");
  common::DampingView no_groups = view;
  no_groups.articulation_indices = {};
  EXPECT_EQ(fault_message([&] { no_groups.validate(1); }),
            "articulation_indices length must equal num_damping_forces");
}

TEST(ImpulseDampingTest, BlocksInvertAndSolveThroughTheirTrees) {
  ObjectPoolsCell pools;
  Eigen::MatrixXf A(3, 3);
  A << 4, 1, 0.5f, 1, 3, 0, 0.5f, 0, 2;  // entry (2, 1) is zero: a star tree covers it
  OneBlock block(A, {kNone, 0, 0});
  auto H = block.view();
  std::vector<float> x = {1.0f, 2.0f, 3.0f};
  common::solve_diag_inertia_matrix(H, block.parents, x, pools);
  const Eigen::Vector3f expected = A.inverse() * Eigen::Vector3f(1.0f, 2.0f, 3.0f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[static_cast<std::size_t>(k)], expected(k), 1e-6f);
  EXPECT_EQ(block.values, A);  // solving leaves H alone

  common::invert_diag_inertia_matrix(H, block.parents, pools);
  EXPECT_TRUE(block.values.isApprox(A.inverse(), 1e-6f));

  EXPECT_FALSE(common::invert_diag_inertia_matrix(H, block.parents, pools).has_value());  // regular: none raised
}

TEST(ImpulseDampingTest, ASingularBlockIsRegularisedAtItsPivotAndReported) {
  ObjectPoolsCell pools;
  // Two coaxial hinges of one body: H = I·[[1, 1], [1, 1]], row 0 keeps nothing once
  // row 1 is eliminated; its pivot is raised to ε·I.
  const float inertia = 0.02f;
  OneBlock coaxial(Eigen::MatrixXf::Constant(2, 2, inertia), island_fixtures::chain(2));
  auto H = coaxial.view();
  std::vector<float> x = {0.5f, 0.5f};  // a torque on the common axis, split between the two
  EXPECT_EQ(common::solve_diag_inertia_matrix(H, coaxial.parents, x, pools), common::SingularDof(0));
  // The solution with the raised DOF at rest: an exact one of H·a = τ.
  EXPECT_FLOAT_EQ(x[0] + x[1], 0.5f / inertia);
  std::vector<float> raises(2, 0.0f);
  EXPECT_EQ(common::invert_diag_inertia_matrix(H, coaxial.parents, pools, raises), common::SingularDof(0));
  EXPECT_TRUE(coaxial.values.allFinite());
  EXPECT_GT(raises[0], 0.0f);
  EXPECT_EQ(raises[1], 0.0f);

  // A block without any inertia takes the smallest normal float as its floor.
  OneBlock zero(Eigen::MatrixXf::Zero(2, 2), island_fixtures::chain(2));
  auto Z = zero.view();
  EXPECT_EQ(common::invert_diag_inertia_matrix(Z, zero.parents, pools), common::SingularDof(1));
  EXPECT_TRUE(zero.values.allFinite());
  EXPECT_EQ(zero.values(0, 0), 1.0f / std::numeric_limits<float>::min());
}

/// The joint-space inertia of a straight chain of n hinges about one axis, a point mass m
/// at each next joint, d apart: H(i, k) = Σ_{j ≥ max(i, k)} m d² (j − i + 1)(j − k + 1).
Eigen::MatrixXd straight_chain_inertia(int n, double m, double d) {
  Eigen::MatrixXd H(n, n);
  for (int i = 0; i < n; ++i) {
    for (int k = i; k < n; ++k) {
      double sum = 0;
      for (int j = k; j < n; ++j) sum += m * d * d * (j - i + 1) * (j - k + 1);
      H(i, k) = H(k, i) = sum;
    }
  }
  return H;
}

TEST(ImpulseDampingTest, AChainTooLongForSinglePrecisionIsInvertedInDoubleWithAShift) {
  // 400 links of 10 g, 2 cm apart: single precision holds neither the pivots near the
  // root (about 3/n³ of their diagonal) nor H itself (rounded to float it is indefinite).
  // The block is inverted as H + Δ, Δ the diagonal reported in `raises`: its inverse to
  // single precision, finite.
  constexpr int n = 400;
  const Eigen::MatrixXf rounded = straight_chain_inertia(n, 0.01, 0.02).cast<float>();
  ObjectPoolsCell pools;
  OneBlock block(rounded, island_fixtures::chain(n));
  auto H = block.view();
  std::vector<float> raises(n, 0.0f);
  EXPECT_TRUE(common::invert_diag_inertia_matrix(H, block.parents, pools, raises).has_value());
  ASSERT_TRUE(block.values.allFinite());
  Eigen::MatrixXd shifted = rounded.cast<double>();
  for (int k = 0; k < n; ++k) {
    EXPECT_GE(raises[static_cast<std::size_t>(k)], 0.0f);
    EXPECT_LT(raises[static_cast<std::size_t>(k)], 1e-3f * rounded(k, k)) << "DOF " << k;  // a small shift
    shifted(k, k) += raises[static_cast<std::size_t>(k)];
  }
  const Eigen::LLT<Eigen::MatrixXd> reference(shifted);
  ASSERT_EQ(reference.info(), Eigen::Success);
  const Eigen::MatrixXd inverse = reference.solve(Eigen::MatrixXd::Identity(n, n));
  EXPECT_LT((block.values.cast<double>() - inverse).cwiseAbs().maxCoeff(), 1e-4 * inverse.cwiseAbs().maxCoeff());

  // The solve of the same block takes the same route: gravity's torques on the rope.
  OneBlock again(rounded, island_fixtures::chain(n));
  std::vector<float> x(n);
  for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = 0.01f * 9.81f * 0.02f * static_cast<float>(n - k);
  const Eigen::VectorXd expected = inverse * Eigen::Map<Eigen::VectorXf>(x.data(), n).cast<double>();
  EXPECT_TRUE(common::solve_diag_inertia_matrix(again.view(), again.parents, x, pools).has_value());
  EXPECT_LT((Eigen::Map<Eigen::VectorXf>(x.data(), n).cast<double>() - expected).cwiseAbs().maxCoeff(),
            1e-4 * expected.cwiseAbs().maxCoeff());
}

TEST(ImpulseDampingTest, PivotRaisesAddToTheDiagonalOfACopy) {
  OneBlock block(Eigen::MatrixXf::Constant(2, 2, 3.0f), island_fixtures::chain(2));
  const std::vector<float> raises = {0.5f, 0.0f};
  common::add_pivot_raises(block.view(), raises);
  EXPECT_EQ(block.values(0, 0), 3.5f);
  EXPECT_EQ(block.values(1, 1), 3.0f);
  EXPECT_EQ(block.values(1, 0), 3.0f);
}

TEST(ImpulseDampingTest, ABlockWhoseColumnsLieApartInvertsInPlace) {
  // The 2×2 block in the top left of a 3×3 store: its columns are three floats apart.
  ObjectPoolsCell pools;
  Eigen::MatrixXf store = Eigen::MatrixXf::Constant(3, 3, 7.0f);
  Eigen::Matrix2f A;
  A << 4, 1, 1, 3;
  store.topLeftCorner(2, 2) = A;
  common::invert_inertia_matrix2(algebra_sparse::DMatrixViewMut<float>(store.data(), 2, 2, Eigen::OuterStride<>(3)),
                                 pools, island_fixtures::chain(2));
  EXPECT_TRUE(Eigen::MatrixXf(store.topLeftCorner(2, 2)).isApprox(Eigen::MatrixXf(A.inverse()), 1e-6f));
  EXPECT_EQ(store.row(2), Eigen::RowVector3f::Constant(7.0f));  // outside the block
  EXPECT_EQ(store.col(2), Eigen::Vector3f::Constant(7.0f));
}

TEST(ImpulseDampingTest, DiagonalScaleAndAddNeedsOneValuePerRow) {
  Eigen::MatrixXf W = Eigen::MatrixXf::Constant(2, 2, 2.0f);
  const std::vector<float> s = {0.5f, 2.0f};
  const std::vector<float> a = {1.0f, 0.0f};
  common::scale_add_diag_elements(algebra_sparse::view_mut(W), s, a);
  EXPECT_EQ(W(0, 0), 2.0f);
  EXPECT_EQ(W(1, 1), 4.0f);
  EXPECT_EQ(W(0, 1), 2.0f);
  const std::vector<float> short_a = {1.0f};
  EXPECT_EQ(fault_message([&] { common::scale_add_diag_elements(algebra_sparse::view_mut(W), s, short_a); }),
            "Matrix index out of bounds.");
}

TEST(ImpulseDampingTest, TolerancesScaleByTheLargestCoupling) {
  Eigen::MatrixXf W(3, 3);
  W << 2, -4, 0, -4, 1, 0, 0, 0, 0;
  W(0, 1) = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> tolerance(3);
  dense::compute_tol0(algebra_sparse::view(W), tolerance, 1e-2f);
  EXPECT_FLOAT_EQ(tolerance[0], 1e-2f / 4.0f);
  EXPECT_FLOAT_EQ(tolerance[1], 1e-2f / 1.0f);  // the NaN entry is ignored
  EXPECT_EQ(tolerance[2], std::numeric_limits<float>::infinity());
  std::vector<float> short_out(2);
  EXPECT_EQ(fault_message([&] { dense::compute_tol0(algebra_sparse::view(W), short_out, 1.0f); }),
            "assertion `left == right` failed\n  left: 2\n right: 3");
}

TEST(ImpulseDampingTest, TolerancesEqualAOneByOneScanForEveryColumnLength) {
  // Columns of 1-9 rows with the largest entry and a NaN at every position: each tolerance
  // equals tolerance/max_j |W(j, i)| scanned entry by entry, NaN entries ignored.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  for (Eigen::Index n = 1; n <= 9; ++n) {
    Eigen::MatrixXf W(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
      for (Eigen::Index j = 0; j < n; ++j) W(j, i) = 0.25f * static_cast<float>((i + 2 * j) % 5) - 0.5f;
      W((i + 3) % n, i) = -7.0f - static_cast<float>(i);
      if (n > 1) W((i + 5) % n, i) = nan;
    }
    if (n > 1) W(0, 0) = W(1, 0) = nan;
    std::vector<float> tolerance(static_cast<std::size_t>(n));
    dense::compute_tol0(algebra_sparse::view(W), tolerance, 0.5f);
    for (Eigen::Index i = 0; i < n; ++i) {
      float largest = 0.0f;
      for (Eigen::Index j = 0; j < n; ++j) {
        if (std::abs(W(j, i)) > largest) largest = std::abs(W(j, i));
      }
      EXPECT_EQ(tolerance[static_cast<std::size_t>(i)], 0.5f / largest) << "n = " << n << ", column " << i;
    }
  }
}

TEST(ImpulseDampingTest, TolerancesOfBothVectorWidthsEqualAOneByOneScan) {
  // Columns of every length modulo 8 (8 to 40 rows) with the largest entry at every row and
  // NaN entries: the packets of four and of eight both give tolerance/max_j |W(j, i)|.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  for (const bool wide : {false, true}) {
    if (wide && !tarven_utils::has_wide_vectors()) GTEST_SKIP() << "no 256-bit vectors on this processor";
    for (Eigen::Index n = 8; n <= 40; ++n) {
      Eigen::MatrixXf W(n, n);
      for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) W(j, i) = 0.25f * static_cast<float>((i + 2 * j) % 7) - 0.75f;
        W(i, i) = (i % 2 == 0 ? -1.0f : 1.0f) * (2.0f + 0.125f * static_cast<float>(i));
        W((i + 5) % n, i) = nan;
      }
      std::vector<float> tolerance(static_cast<std::size_t>(n));
      dense::compute_tol0(algebra_sparse::view(W), tolerance, 0.5f, wide);
      for (Eigen::Index i = 0; i < n; ++i) {
        float largest = 0.0f;
        for (Eigen::Index j = 0; j < n; ++j) {
          if (std::abs(W(j, i)) > largest) largest = std::abs(W(j, i));
        }
        EXPECT_EQ(tolerance[static_cast<std::size_t>(i)], 0.5f / largest)
            << (wide ? "wide" : "baseline") << ", n = " << n << ", column " << i;
      }
    }
  }
}

TEST(ImpulseDampingTest, DenseInverseReportsSingularMatrices) {
  for (Eigen::Index n : {1, 2, 3, 4, 6}) {
    const Eigen::MatrixXf m = island_fixtures::spd(static_cast<std::uint64_t>(n));
    const auto inverse = dense::try_inverse(m);
    ASSERT_TRUE(inverse.has_value()) << n;
    EXPECT_TRUE((m * *inverse).isApprox(Eigen::MatrixXf::Identity(n, n), 1e-5f)) << n;
    Eigen::MatrixXf singular = m;
    singular.row(n - 1).setZero();
    singular.col(n - 1).setZero();
    EXPECT_FALSE(dense::try_inverse(singular).has_value()) << n;
  }
}

}  // namespace
