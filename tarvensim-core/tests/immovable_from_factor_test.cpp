// The immovable test read off a long block's factor: its bound U is never below the single-
// precision W that the inverse and the response cache form (the W the Gauss–Seidel backends
// judge by), on a humanoid's tree with light fingers, on contacts across a joint whose W
// cancels to a small share of its terms, and on entries near single precision's underflow;
// it stays close enough to decide a row whose W is a hair from its threshold; and a row it
// calls immovable is immovable by the usual test, at every threshold around that W.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_from_factor.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using tarvensim_core::algorithm::impulse_method::solver::common::immovable_threshold;
using tarvensim_core::algorithm::impulse_method::solver::common::ImmovableFromFactor;
using tarvensim_core::algorithm::impulse_method::solver::common::is_immovable;
using tarvensim_core::algorithm::impulse_method::solver::common::factorize_tree_ltl_in_double;
using tarvensim_core::algorithm::impulse_method::solver::common::inverse_of_tree_ltl_in_double;
using tarvensim_core::algorithm::impulse_method::solver::common::PivotRule;
using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::ImpulseResponseCache;

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;

/// A humanoid's tree of 57 DOFs: a free base (6), the torso, two arms of 7 with six fingers
/// of 2 DOFs each, two legs of 6; and how heavy each DOF's subtree is (√ of it scales L's row).
struct Humanoid {
  std::vector<std::uint64_t> parents;
  std::vector<double> scale;
  std::vector<std::uint64_t> fingertips;

  Humanoid() {
    const auto chain = [&](std::uint64_t from, int dofs, double weight) {
      for (int k = 0; k < dofs; ++k) {
        parents.push_back(from);
        scale.push_back(weight);
        from = parents.size() - 1;
      }
      return from;
    };
    const std::uint64_t base = chain(NO_PARENT, 6, 5.5);
    const std::uint64_t torso = chain(base, 1, 3.0);
    for (int arm = 0; arm < 2; ++arm) {
      const std::uint64_t wrist = chain(torso, 7, 0.8);
      for (int finger = 0; finger < 6; ++finger) fingertips.push_back(chain(wrist, 2, 2e-3));
    }
    for (int leg = 0; leg < 2; ++leg) chain(base, 6, 1.5);
  }

  std::uint64_t size() const { return parents.size(); }

  /// DOF k and its ancestors.
  std::vector<std::uint64_t> chain_of(std::uint64_t k) const {
    std::vector<std::uint64_t> chain;
    for (std::uint64_t a = k; a != NO_PARENT; a = parents[a]) chain.insert(chain.begin(), a);
    return chain;
  }
};

/// H = LᵀL (column-major, in double) from a random factor of the tree's pattern whose rows
/// are scaled as their subtrees.
Eigen::MatrixXd inertia_of(const Humanoid& tree, unsigned seed) {
  const auto n = static_cast<Eigen::Index>(tree.size());
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> off(-1.0, 1.0);
  std::uniform_real_distribution<double> diagonal(1.0, 2.0);
  Eigen::MatrixXd l = Eigen::MatrixXd::Zero(n, n);
  for (Eigen::Index k = 0; k < n; ++k) {
    const double s = tree.scale[static_cast<std::size_t>(k)];
    l(k, k) = s * diagonal(random);
    for (std::uint64_t a = tree.parents[static_cast<std::size_t>(k)]; a != NO_PARENT; a = tree.parents[a]) {
      l(k, static_cast<Eigen::Index>(a)) = s * off(random);
    }
  }
  return l.transpose() * l;
}

/// Takes every pivot as it is (the factors here are positive definite).
class TakeEach final : public PivotRule {
public:
  std::optional<double> accept(std::uint64_t, double pivot) override { return pivot; }
};

/// The block factorised over its tree in double, its inverse rounded to single precision as
/// `ShiftedDoubleLtl::inverse_to` rounds it, and one row of J a case: W_f from the response
/// cache, the bound from the factor.
struct Block {
  Humanoid tree;
  std::vector<double> l;
  tarven_utils::mem::object::ObjectPoolsCell pools;
  Eigen::MatrixXf inverse;

  explicit Block(unsigned seed) : inverse(static_cast<Eigen::Index>(tree.size()), static_cast<Eigen::Index>(tree.size())) {
    const std::uint64_t n = tree.size();
    const Eigen::MatrixXd h = inertia_of(tree, seed);
    l.assign(n * n, 0.0);
    for (std::uint64_t r = 0; r < n; ++r) {
      for (std::uint64_t c = 0; c <= r; ++c) l[r * n + c] = h(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
    }
    TakeEach rule;
    EXPECT_TRUE(factorize_tree_ltl_in_double(l, tree.parents, rule));
    std::vector<double> upper(n * n);
    std::vector<double> scratch(2 * n * n);
    inverse_of_tree_ltl_in_double(l, tree.parents, upper, scratch);
    for (std::uint64_t c = 0; c < n; ++c) {
      for (std::uint64_t r = c; r < n; ++r) {
        const auto i = static_cast<Eigen::Index>(r);
        const auto j = static_cast<Eigen::Index>(c);
        inverse(i, j) = inverse(j, i) = static_cast<float>(upper[c * n + r]);
      }
    }
  }

  ImmovableFromFactor check() { return ImmovableFromFactor(l, tree.parents, pools); }

  /// The single-precision W the sparse backend forms for the row (DOFs ascending).
  float single_w(const std::vector<std::pair<std::uint64_t, float>>& row) const {
    const std::vector<std::uint64_t> block_rows{0, tree.size()};
    const std::vector<std::uint64_t> block_elements{0, tree.size() * tree.size()};
    const std::vector<std::uint64_t> row_to_block(tree.size(), 0);
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float> h_inverse{
        std::span<const float>(inverse.data(), static_cast<std::size_t>(inverse.size())), block_rows, block_elements,
        row_to_block};
    std::vector<std::uint64_t> offsets{0, row.size()};
    std::vector<std::uint64_t> columns;
    std::vector<float> values;
    for (const auto& [dof, value] : row) {
      columns.push_back(dof);
      values.push_back(value);
    }
    ImpulseResponseCache cache;
    std::vector<float> w(1);
    build_impulse_response_cache(h_inverse, {offsets, columns, values, tree.size()}, w, cache);
    return w[0];
  }
};

/// A row as CSR views over its own storage.
struct Row {
  std::vector<std::uint64_t> indices;
  std::vector<float> values;

  explicit Row(const std::vector<std::pair<std::uint64_t, float>>& entries) {
    for (const auto& [dof, value] : entries) {
      indices.push_back(dof);
      values.push_back(value);
    }
  }
  algebra_sparse::csv::CsVecView<float> view() const { return {indices, values}; }
};

struct RowCase {
  std::string name;
  std::vector<std::pair<std::uint64_t, float>> entries;
};

/// Rows of the kinds a humanoid's contacts make: a fingertip on the floor (every DOF of its
/// chain), a finger against its palm (the chain's DOFs above the finger nearly cancel, the
/// finger's own joints left with a short lever), the same 10⁻¹⁶ times smaller (its W some 10⁻³⁵,
/// near single precision's smallest normal value), and a heavy link's.
std::vector<RowCase> row_cases(const Humanoid& tree, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
  std::uniform_real_distribution<float> cancel(-1e-4f, 1e-4f);
  std::vector<RowCase> cases;
  for (std::size_t f = 0; f < tree.fingertips.size(); f += 3) {
    const std::vector<std::uint64_t> chain = tree.chain_of(tree.fingertips[f]);
    RowCase on_floor{"fingertip " + std::to_string(f) + " on the floor", {}};
    RowCase in_palm{"finger " + std::to_string(f) + " in its palm", {}};
    RowCase tiny{"finger " + std::to_string(f) + " in its palm, 1e-16 of it", {}};
    for (std::size_t k = 0; k < chain.size(); ++k) {
      on_floor.entries.emplace_back(chain[k], entry(random));
      const float lever = k + 2 < chain.size() ? cancel(random) : 0.02f * entry(random);
      in_palm.entries.emplace_back(chain[k], lever);
      tiny.entries.emplace_back(chain[k], 1e-16f * lever);
    }
    cases.push_back(on_floor);
    cases.push_back(in_palm);
    cases.push_back(tiny);
  }
  RowCase heavy{"a foot on the floor", {}};
  for (const std::uint64_t k : tree.chain_of(tree.size() - 1)) heavy.entries.emplace_back(k, entry(random));
  cases.push_back(heavy);
  return cases;
}

/// Rows whose W cancels: J = Lᵀ·w for a small w on a fingertip's chain, so that W = |w|² while
/// J's entries on the heavy DOFs are thousands of times the finger's.
std::vector<RowCase> cancelling_rows(const Block& block, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> entry(-1e-3, 1e-3);
  const std::uint64_t n = block.tree.size();
  std::vector<RowCase> cases;
  for (std::size_t f = 0; f < block.tree.fingertips.size(); f += 4) {
    const std::vector<std::uint64_t> chain = block.tree.chain_of(block.tree.fingertips[f]);
    std::vector<double> j(n, 0.0);
    for (const std::uint64_t k : chain) {
      const double w = entry(random);
      for (std::uint64_t i = k; i != NO_PARENT; i = block.tree.parents[i]) j[i] += block.l[k * n + i] * w;
    }
    RowCase c{"J = Lᵀ·w on fingertip " + std::to_string(f) + "'s chain", {}};
    for (const std::uint64_t k : chain) c.entries.emplace_back(k, static_cast<float>(j[k]));
    cases.push_back(c);
  }
  return cases;
}

TEST(ImmovableFromFactor, BoundsTheSinglePrecisionWFromAboveAndCloselyEnoughToDecide) {
  double widest = 0.0;
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    Block block(seed);
    ImmovableFromFactor check = block.check();
    for (const RowCase& c : row_cases(block.tree, seed)) {
      SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
      const double single = block.single_w(c.entries);
      const auto bound = check.bound(Row(c.entries).view(), 0, std::numeric_limits<double>::infinity());
      ASSERT_GT(single, 0.0);
      EXPECT_GE(bound.upper, single);
      // W_d is the same figure in double: within single precision's rounding of W_f.
      EXPECT_NEAR(bound.w, single, 1e-5 * single);
      // The bound's margin over W_f stays far below the margins rows keep from their threshold.
      const double margin = (bound.upper - single) / single;
      EXPECT_LT(margin, 1e-3);
      widest = std::fmax(widest, margin);
    }
  }
  std::printf("widest margin of the bound over W_f: %.3g of W_f\n", widest);
  // Where W cancels, the single-precision sums round by a share of their terms, not of W:
  // the bound widens with them and still holds.
  for (const unsigned seed : {1u, 2u}) {
    Block block(seed);
    ImmovableFromFactor check = block.check();
    for (const RowCase& c : cancelling_rows(block, seed)) {
      const double single = block.single_w(c.entries);
      const auto bound = check.bound(Row(c.entries).view(), 0, std::numeric_limits<double>::infinity());
      EXPECT_GE(bound.upper, single) << c.name;
      std::printf("%s: W_f %.6g, W_d %.6g, bound's margin %.3g of W_f\n", c.name.c_str(), single, bound.w,
                  (bound.upper - single) / single);
    }
  }
  // Rows 10⁻¹⁹ of a finger's in its palm: W_f and its products below the normal range, where
  // single precision rounds to a unit of 2⁻¹⁴⁹ rather than to a share of the value.
  Block block(8);
  ImmovableFromFactor check = block.check();
  for (RowCase c : row_cases(block.tree, 8)) {
    for (auto& [dof, value] : c.entries) value *= 1e-19f;
    const float single = block.single_w(c.entries);
    EXPECT_GE(check.bound(Row(c.entries).view(), 0, std::numeric_limits<double>::infinity()).upper, single) << c.name;
  }
}

TEST(ImmovableFromFactor, CallsARowImmovableOnlyWhereTheUsualTestDoes) {
  for (const unsigned seed : {5u, 6u}) {
    Block block(seed);
    ImmovableFromFactor check = block.check();
    for (const RowCase& c : row_cases(block.tree, seed)) {
      SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
      const float single = block.single_w(c.entries);
      const Row row(c.entries);
      // Floors whose threshold f/20 lies a few units of rounding either side of W_f, and 1 %
      // above it.
      int decided = 0;
      for (int units = -6; units <= 6; ++units) {
        const float floor = 20.0f * single * (1.0f + static_cast<float>(units) * 0x1p-23f);
        const bool certain = check.certainly_immovable(row.view(), 0, floor);
        if (certain) {
          EXPECT_TRUE(is_immovable(single, floor)) << units << " units";
          ++decided;
        }
      }
      EXPECT_EQ(decided, 0) << "decided within rounding of the threshold";
      const float clear = 20.0f * single * 1.01f;
      ASSERT_LT(single, immovable_threshold(clear));
      EXPECT_TRUE(check.certainly_immovable(row.view(), 0, clear));
      EXPECT_FALSE(check.certainly_immovable(row.view(), 0, 20.0f * single * 0.99f));
      EXPECT_FALSE(check.certainly_immovable(row.view(), 0, 0.0f));
    }
  }
}

TEST(ImmovableFromFactor, LeavesRowsOutsideTheBlockToTheUsualTest) {
  Block block(7);
  ImmovableFromFactor check = block.check();
  const std::uint64_t n = block.tree.size();
  const struct {
    const char* name;
    std::vector<std::pair<std::uint64_t, float>> entries;
    std::uint64_t begin;
  } cases[] = {
      {"a DOF past the block", {{3, 1e-6f}, {n, 1e-6f}}, 0},
      {"a DOF before the block", {{2, 1e-6f}, {10, 1e-6f}}, 3},
      {"a DOF twice", {{4, 1e-6f}, {4, 1e-6f}}, 0},
      {"no entries", {}, 0},
      {"a NaN entry", {{4, std::numeric_limits<float>::quiet_NaN()}}, 0},
  };
  for (const auto& c : cases) {
    const Row row(c.entries);
    EXPECT_FALSE(check.certainly_immovable(row.view(), c.begin, 1e30f)) << c.name;
    EXPECT_EQ(check.bound(row.view(), c.begin, 1e30).upper, std::numeric_limits<double>::infinity()) << c.name;
  }
  // The check's marks are undone after each of them: a row inside the block is bounded again.
  const Row inside({{4, 1e-3f}, {5, 2e-3f}});
  EXPECT_LT(check.bound(inside.view(), 0, 1e30).upper, 1e30);
}

// A contact normal on a long chain held in double precision, the same islands through both
// Gauss–Seidel backends: each judges it off the block's factor before its inverse where it is
// clearly immovable, and hands the island, unchanged, to the primal Newton solver exactly
// where the test on the single-precision W would; beside an equality row the dense backend
// leaves the judgement to that test (its W is the one left once the equality rows are
// eliminated).

/// Past `kLongBlockRows`, so that the block is held in double precision.
constexpr Eigen::Index kChainDofs = 40;
/// The normals' W floor f; a row is immovable below f/20.
constexpr float kFloor = 1.0f;

struct NormalCase {
  const char* name;
  /// W of the normal as a share of f/20.
  double share;
  /// With an equality row on the chain's first DOF.
  bool with_equality;
};

const NormalCase kNormalCases[] = {
    {"FarBelow", 0.01, false},     {"ATenthBelow", 0.9, false}, {"ATenthAbove", 1.1, false},
    {"TwiceOver", 2.0, false},     {"FarOver", 50.0, false},    {"BelowBesideAnEquality", 0.5, true},
    {"OverBesideAnEquality", 2.0, true},
};

/// The chain's inertia: a tridiagonal H whose diagonal grows towards the root, as the
/// subtrees' masses do.
Eigen::MatrixXf chain_inertia() {
  Eigen::MatrixXf h = Eigen::MatrixXf::Zero(kChainDofs, kChainDofs);
  for (Eigen::Index k = 0; k < kChainDofs; ++k) {
    h(k, k) = 2.0f + 0.1f * static_cast<float>(kChainDofs - k);
    if (k + 1 < kChainDofs) h(k, k + 1) = h(k + 1, k) = -0.5f;
  }
  return h;
}

/// The normal's direction over the chain's last two DOFs.
const float kDirection[] = {1.0f, -0.6f};

/// The lever that gives the normal W = share·f/20: W = lever²·uᵀH⁻¹u.
float lever_for(double share) {
  const Eigen::MatrixXd h_inverse = chain_inertia().cast<double>().inverse();
  const Eigen::Index a = kChainDofs - 2, b = kChainDofs - 1;
  const double u_w_u = kDirection[0] * kDirection[0] * h_inverse(a, a) +
                       2.0 * kDirection[0] * kDirection[1] * h_inverse(a, b) +
                       kDirection[1] * kDirection[1] * h_inverse(b, b);
  return static_cast<float>(std::sqrt(share * kFloor / 20.0 / u_w_u));
}

/// One world of an island a case: the chain, its normal with a friction row on the chain's
/// middle DOF, and the equality row where the case has one; every block held in double too.
IslandedDynamicSystem long_chain_world() {
  HandBuiltWorld world;
  for (const NormalCase& c : kNormalCases) {
    const std::uint64_t dof = world.add_island({chain_inertia()});
    const std::uint64_t last = dof + static_cast<std::uint64_t>(kChainDofs) - 1;
    world.f[last] = 3.0f;
    world.v[dof + 20] = 0.4f;
    const float lever = lever_for(c.share);
    const std::uint64_t normal =
        world.uni.add({{last - 1, lever * kDirection[0]}, {last, lever * kDirection[1]}},
                      UniParams{.diag_scale = 1.05f, .inv_eff_mass_floor = kFloor, .bias = -0.5f}, 2.0f);
    world.uni.add({{dof + 20, 0.05f}},
                  UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 1.0f,
                            .compliance = 1e-3f, .lower = -kInf},
                  -0.1f);
    if (c.with_equality) world.eq.add({{dof, 1.0f}}, EqParams{.compliance = 1e-3f, .bias = 0.2f});
  }
  IslandedDynamicSystem system;
  world.build(system);
  system.inertia_values_in_double.assign(system.inertia_values.begin(), system.inertia_values.end());
  return system;
}

SolverParams one_sweep_params(SolverType type, SolverBackend backend) {
  SolverParams params;
  params.max_iterations = 1;
  params.tolerance = 1e-6f;
  params.relaxation = 1.0f;
  params.solver_type = type;
  params.dt = 0.01f;
  params.backend = backend;
  return params;
}

/// Whether each case's island was solved with Newton's bits (handed on); one sweep of
/// Gauss–Seidel parts from Newton's solution elsewhere.
std::vector<bool> handed_on(SolverBackend backend) {
  IslandedDynamicSystem swept = long_chain_world();
  swept.solve(one_sweep_params(SolverType::PGS, backend), nullptr);
  IslandedDynamicSystem newton = long_chain_world();
  newton.solve(one_sweep_params(SolverType::Newton, backend), nullptr);
  std::vector<bool> handed;
  for (std::size_t c = 0; c < std::size(kNormalCases); ++c) {
    const std::uint64_t row = 2 * c, dof = c * static_cast<std::uint64_t>(kChainDofs);
    bool same = swept.lambda[row] == newton.lambda[row] && swept.lambda[row + 1] == newton.lambda[row + 1];
    for (std::uint64_t k = dof; k < dof + static_cast<std::uint64_t>(kChainDofs); ++k)
      same = same && swept.v[k] == newton.v[k];
    handed.push_back(same);
  }
  return handed;
}

TEST(ImmovableOnALongChain, BothBackendsHandOnExactlyWhereTheRowIsImmovable) {
  const std::vector<bool> sparse = handed_on(SolverBackend::Sparse);
  const std::vector<bool> dense = handed_on(SolverBackend::Dense);
  for (std::size_t k = 0; k < std::size(kNormalCases); ++k) {
    const bool immovable = kNormalCases[k].share < 1.0;
    EXPECT_EQ(dense[k], immovable) << kNormalCases[k].name;
    EXPECT_EQ(sparse[k], immovable) << kNormalCases[k].name;
  }
}

}  // namespace
