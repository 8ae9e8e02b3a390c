#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_system.hpp"

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse;
using tarvensim_core::algorithm::impulse_method::solver::constraint::EqualityConstraintsView;
using tarvensim_core::algorithm::impulse_method::solver::constraint::TangentFriction;
using tarvensim_core::algorithm::impulse_method::solver::constraint::UnilateralConstraintsView;
using tarvensim_core::algorithm::impulse_method::solver::primal_newton::ConstraintModel;
using Edges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

SparsePattern pattern_of(std::uint64_t n, const Edges& edges) {
  SparsePattern p(n);
  for (const auto& [a, b] : edges) {
    const std::uint64_t pair[] = {a, b};
    SparsePattern::mark_clique(p.adjacency, pair);
  }
  for (auto& list : p.adjacency) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return p;
}

TEST(SparsePatternTest, MinimumDegreeOrderBreaksTiesByLowestNode) {
  struct Case {
    const char* name;
    std::uint64_t n;
    Edges edges;
    std::vector<std::uint64_t> perm;
  };
  const Case cases[] = {
      {"no edges", 3, {}, {0, 1, 2}},
      {"chain 0-1-2", 3, {{0, 1}, {1, 2}}, {0, 1, 2}},
      {"cycle, all degrees equal", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {0, 1, 2, 3}},
      // Leaves first; after two leaves the centre ties with the last leaf and wins.
      {"star around 0", 4, {{0, 1}, {0, 2}, {0, 3}}, {1, 2, 0, 3}},
      {"star around 3", 4, {{3, 0}, {3, 1}, {3, 2}}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SparsePattern p = pattern_of(c.n, c.edges);
    EXPECT_TRUE(analyse_sparse_pattern(p));
    EXPECT_EQ(p.perm, c.perm);
    for (std::uint64_t s = 0; s < c.n; ++s) EXPECT_EQ(p.iperm[p.perm[s]], s);
  }
}

// Slots of H by columns (diagonal first) in the natural numbering; L holds H's
// pattern in the elimination numbering plus the fill of the elimination.
TEST(SparsePatternTest, SlotsCoverHAndTheFilledFactor) {
  // Eliminating node 0 of the cycle links 1 and 3: fill.
  SparsePattern p = pattern_of(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  analyse_sparse_pattern(p);
  EXPECT_EQ(p.h_entry_rows, (std::vector<std::uint64_t>{0, 1, 3, 1, 2, 2, 3, 3}));
  EXPECT_EQ(p.h_entry_cols, (std::vector<std::uint64_t>{0, 0, 0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(p.h_slot(3, 0), 2u);
  EXPECT_EQ(p.h_slot(0, 3), 2u);
  EXPECT_EQ(p.l_column_rows, (std::vector<std::vector<std::uint64_t>>{{1, 3}, {2, 3}, {3}, {}}));
  EXPECT_EQ(p.l_diagonal_slot, (std::vector<std::uint64_t>{0, 3, 6, 8}));
  EXPECT_EQ(p.l_row_columns[3], (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(p.l_slot(3, 1), 5u);
  EXPECT_EQ(p.l_slots.size(), 9u);
  for (std::size_t s = 0; s < p.h_entry_rows.size(); ++s)
    EXPECT_NO_THROW(p.l_slot(p.iperm[p.h_entry_rows[s]], p.iperm[p.h_entry_cols[s]]));
  EXPECT_EQ(fault_message([&] { p.h_slot(2, 0); }), "sparse H slot 2 is not in the pattern");
  for (const auto& set : p.elimination_graph) EXPECT_TRUE(set.empty());
}

TEST(SparsePatternTest, EmptyPatternHasNoSlots) {
  SparsePattern p(0);
  EXPECT_TRUE(analyse_sparse_pattern(p));
  EXPECT_TRUE(p.perm.empty());
  EXPECT_TRUE(p.h_slots.empty());
  EXPECT_TRUE(p.l_slots.empty());
  EXPECT_FALSE(analyse_sparse_pattern(p));
}

/// Rows over n DOFs with friction records, for the pattern and the solve.
struct Rows {
  std::vector<std::uint64_t> offsets{0}, cols;
  std::vector<float> values, zeros, ones, lo, hi;
  std::vector<TangentFriction> friction;
  std::uint64_t n;

  explicit Rows(std::uint64_t n) : n(n) {}
  void add(const std::vector<std::pair<std::uint64_t, float>>& entries, TangentFriction record = {}) {
    for (const auto& [c, v] : entries) {
      cols.push_back(c);
      values.push_back(v);
    }
    offsets.push_back(cols.size());
    friction.push_back(record);
    zeros.push_back(0.0f);
    ones.push_back(1.0f);
    lo.push_back(0.0f);
    hi.push_back(std::numeric_limits<float>::infinity());
  }
  UnilateralConstraintsView view() const {
    return {{offsets, cols, values, n}, friction, zeros, zeros, ones, zeros, zeros, lo, hi};
  }
};

/// A workspace of n DOFs with one diagonal effective-mass block (values on the diagonal).
SparseWorkspacePool pool_with_mass(std::uint64_t n, const Rows& rows, const Eigen::MatrixXf& mass) {
  SparseWorkspacePool pool;
  const std::vector<float> values(mass.data(), mass.data() + mass.size());
  const std::vector<std::uint64_t> offsets = {0, n};
  pool.prepare_effective_mass(n, 0, rows.view().num_rows(), values, offsets);
  return pool;
}

ConstraintModel model_of(const Rows& rows, const Eigen::MatrixXf& mass) {
  ConstraintModel model;
  const Eigen::MatrixXf inv = mass.inverse();
  const std::vector<float> values(inv.data(), inv.data() + inv.size());
  const std::vector<std::uint64_t> block_rows = {0, rows.n}, block_values = {0, values.size()};
  const std::vector<float> v(rows.n, 0.0f);
  // Every normal impulse 1: a friction row is bounded by ±μ.
  const std::vector<float> lambda(rows.view().num_rows(), 1.0f);
  model.prepare(EqualityConstraintsView{}, rows.view(), {values, block_rows, block_values, {}}, v, lambda);
  return model;
}

TEST(SparsePatternTest, DiagonalBlockWithoutRowsHasOnlyDiagonalSlots) {
  const Rows rows(4);
  const Eigen::MatrixXf mass = Eigen::Vector4f(1.0f, 2.0f, 3.0f, 4.0f).asDiagonal();
  SparseWorkspacePool pool = pool_with_mass(4, rows, mass);
  SparseWorkspace& w = pool.workspace(4, 0, 0);
  build_sparse_pattern(w, EqualityConstraintsView{}, rows.view());
  analyse_sparse_pattern(w.pattern);
  for (const auto& list : w.pattern.adjacency) EXPECT_TRUE(list.empty());
  EXPECT_EQ(w.pattern.h_slots.size(), 4u);
  EXPECT_EQ(w.pattern.perm, (std::vector<std::uint64_t>{0, 1, 2, 3}));
}

// The analysis runs again only when the pattern changes: a row is added, or a row
// reaches another DOF.
TEST(SparsePatternTest, AnalysisIsReusedUntilThePatternChanges) {
  const Eigen::MatrixXf mass = Eigen::MatrixXf::Identity(5, 5);
  Rows rows(5);
  rows.add({{0, 1.0f}});                // contact normal
  rows.add({{0, 1.0f}, {1, 1.0f}}, {1, 0, 0.5f});  // its friction row
  rows.add({{2, 1.0f}, {3, 1.0f}});                // plain row
  Rows gained = rows;
  gained.add({{0, 1.0f}, {4, 1.0f}}, {1, 0, 0.5f});  // a second friction row
  Rows moved(5);
  moved.add({{0, 1.0f}});
  moved.add({{0, 1.0f}, {1, 1.0f}}, {1, 0, 0.5f});
  moved.add({{2, 1.0f}, {4, 1.0f}});  // reaches DOF 4 instead of 3

  SparseWorkspacePool pool = pool_with_mass(5, rows, mass);
  SparseWorkspace& w = pool.workspace(5, 0, 3);
  const auto analyse = [&w](const Rows& r) {
    build_sparse_pattern(w, EqualityConstraintsView{}, r.view());
    return analyse_sparse_pattern(w.pattern);
  };
  EXPECT_TRUE(analyse(rows));
  // Each row couples its own columns: the friction row 0 and 1, the plain row 2 and 3.
  EXPECT_EQ(w.pattern.adjacency[0], (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(w.pattern.adjacency[3], (std::vector<std::uint64_t>{2}));
  EXPECT_FALSE(analyse(rows));
  EXPECT_TRUE(analyse(gained));
  EXPECT_EQ(w.pattern.adjacency[0], (std::vector<std::uint64_t>{1, 4}));
  EXPECT_FALSE(analyse(gained));
  EXPECT_TRUE(analyse(moved));
  EXPECT_FALSE(analyse(moved));
}

/// The dense H assembled in the workspace's slots.
Eigen::MatrixXf dense_hessian(const SparseWorkspace& w) {
  const auto n = static_cast<Eigen::Index>(w.pattern.dimension);
  Eigen::MatrixXf H = Eigen::MatrixXf::Zero(n, n);
  for (std::size_t s = 0; s < w.h_values.size(); ++s) {
    const auto r = static_cast<Eigen::Index>(w.pattern.h_entry_rows[s]);
    const auto c = static_cast<Eigen::Index>(w.pattern.h_entry_cols[s]);
    H(r, c) = H(c, r) = w.h_values[s];
  }
  return H;
}

// A coupled block, a contact with a sticking and a sliding friction row and a
// pressed plain row: H is M plus each quadratic row's D·JᵀJ, the sparse Cholesky
// step solves it, and an unchanged H reuses L.
TEST(SparsePatternTest, SparseCholeskySolvesTheAssembledHessianAndReusesItsFactor) {
  constexpr std::uint64_t n = 6;
  Eigen::MatrixXf mass = Eigen::MatrixXf::Identity(n, n) * 2.0f;
  mass(1, 0) = mass(0, 1) = 0.3f;
  mass(5, 4) = mass(4, 5) = -0.2f;
  Rows rows(n);
  rows.add({{0, 1.0f}, {3, 0.5f}});
  rows.add({{1, 1.0f}, {3, -0.3f}}, {1, 0, 0.5f});
  rows.add({{2, 1.0f}}, {1, 0, 0.5f});
  rows.add({{4, 1.0f}, {5, 1.0f}});
  const std::vector<float> values(mass.data(), mass.data() + mass.size());
  const std::vector<std::uint64_t> offsets = {0, n};
  SparseWorkspacePool pool;
  pool.prepare_effective_mass(n, 0, 4, values, offsets);
  const ConstraintModel model = model_of(rows, mass);
  SparseWorkspace& w = prepare_sparse_system(pool, n, EqualityConstraintsView{}, rows.view());
  const std::vector<float> v_free(n, 0.0f);
  const std::vector<float> v = {-0.1f, 0.0f, -0.4f, 0.0f, -0.3f, 0.1f};
  evaluate_sparse_full(w, v_free, v, EqualityConstraintsView{}, rows.view(), model);
  const Eigen::MatrixXf H = dense_hessian(w);
  const Eigen::MatrixXf J = rows.view().J_uni.to_dense();
  const Eigen::VectorXf Jv = J * Eigen::Map<const Eigen::VectorXf>(v.data(), n);
  Eigen::MatrixXf expected = mass;
  std::vector<float> curvatures;
  for (Eigen::Index r = 0; r < J.rows(); ++r) {
    const float curvature = model.uni_row(static_cast<std::uint64_t>(r), Jv(r)).curvature;
    curvatures.push_back(curvature);
    expected += curvature * J.row(r).transpose() * J.row(r);
  }
  EXPECT_EQ(curvatures[2], 0.0f);  // the friction row on DOF 2 slides at its bound
  EXPECT_GT(curvatures[1], 0.0f);  // the one on DOFs 1 and 3 sticks
  EXPECT_LT((H - expected).cwiseAbs().maxCoeff(), 1e-3f * expected.cwiseAbs().maxCoeff());
  const Eigen::VectorXf b = -Eigen::Map<const Eigen::VectorXf>(w.gradient.data(), n);
  std::copy(b.data(), b.data() + n, w.step.begin());
  ASSERT_TRUE(solve_sparse_cholesky(w));
  const Eigen::VectorXf x = Eigen::Map<const Eigen::VectorXf>(w.step.data(), n);
  EXPECT_LT((H * x - b).cwiseAbs().maxCoeff(), 1e-3f * b.cwiseAbs().maxCoeff());

  // Same H: the factor is reused (a doubled L gives a quarter of the step).
  for (float& l : w.l_values) l *= 2.0f;
  std::copy(b.data(), b.data() + n, w.step.begin());
  ASSERT_TRUE(solve_sparse_cholesky(w));
  EXPECT_NEAR(w.step[0], x(0) / 4.0f, 1e-5f * (1.0f + std::fabs(x(0))));
  // A changed H is factorised again.
  w.h_values[0] += 1.0f;
  std::copy(b.data(), b.data() + n, w.step.begin());
  ASSERT_TRUE(solve_sparse_cholesky(w));
  EXPECT_LT((dense_hessian(w) * Eigen::Map<const Eigen::VectorXf>(w.step.data(), n) - b).cwiseAbs().maxCoeff(),
            1e-3f * b.cwiseAbs().maxCoeff());

  // A pivot that is not positive fails the factorisation.
  w.h_values[w.pattern.h_slot(2, 2)] = 0.0f;
  ASSERT_FALSE(solve_sparse_cholesky(w));
  EXPECT_FALSE(w.factor_valid);
}

TEST(SparsePatternTest, EffectiveMassLayoutIsRebuiltOnlyWhenBlocksChange) {
  SparseWorkspacePool pool;
  const std::vector<float> values = {1, 0, 0, 1, 5};
  const std::vector<std::uint64_t> offsets = {0, 2, 3};
  SparseWorkspace& w = pool.prepare_effective_mass(3, 0, 1, values, offsets);
  EXPECT_EQ(w.effective_mass.block_sizes, (std::vector<std::uint64_t>{2, 1}));
  EXPECT_EQ(w.effective_mass.block_starts, (std::vector<std::uint64_t>{0, 2, 3}));
  EXPECT_EQ(w.effective_mass.block_value_offsets, (std::vector<std::uint64_t>{0, 4, 5}));
  EXPECT_EQ(w.effective_mass.dof_block, (std::vector<std::uint64_t>{0, 0, 1}));
  std::vector<float> y(3);
  multiply_effective_mass(w.effective_mass, std::vector<float>{1, 2, 3}, y);
  EXPECT_EQ(y, (std::vector<float>{1, 2, 15}));
  const std::vector<std::uint64_t> split = {0, 1, 3};
  pool.prepare_effective_mass(3, 0, 1, std::vector<float>{2, 3, 4, 5, 6}, split);
  EXPECT_EQ(w.effective_mass.block_sizes, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(w.effective_mass.values, (std::vector<float>{2, 3, 4, 5, 6}));
  EXPECT_EQ(w.effective_mass.block_value_offsets, (std::vector<std::uint64_t>{0, 1, 5}));
}

using Key = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

std::vector<Key> keys(const SparseWorkspacePool& pool) {
  std::vector<Key> out;
  for (const auto& e : pool.entries()) out.emplace_back(e->n, e->a, e->b);
  return out;
}

// Workspaces are sized by their DOF count; `big` DOFs retain between a third and
// a half of the budget.
TEST(SparsePatternTest, PoolKeepsWorkspacesUnderTheBudgetByLeastRecentUse) {
  SparseWorkspacePool probe;
  probe.workspace(1000, 0, 0);
  const std::uint64_t per_dof = probe.retained_bytes() / 1000;
  const std::uint64_t big = kSparseWorkspaceBudgetBytes * 2 / 5 / per_dof;
  const std::uint64_t big_bytes = SparseWorkspace(big, 0, 0).retained_bytes();
  ASSERT_GT(big_bytes, kSparseWorkspaceBudgetBytes / 3);
  ASSERT_LT(big_bytes, kSparseWorkspaceBudgetBytes / 2);

  SparseWorkspacePool pool;
  SparseWorkspace& first = pool.workspace(3, 1, 0);
  EXPECT_EQ(&pool.workspace(3, 1, 0), &first);
  EXPECT_NE(&pool.workspace(3, 0, 1), &first);  // same n, other rows
  pool.workspace(big, 0, 0);
  pool.workspace(big, 1, 0);
  pool.workspace(3, 0, 1);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{3, 1, 0}, {3, 0, 1}, {big, 0, 0}, {big, 1, 0}}));
  // (3,1,0) goes first and (big,1,0) fills its slot; then (big,0,0), now the last.
  pool.workspace(big, 0, 1);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{big, 1, 0}, {3, 0, 1}, {big, 0, 1}}));
  EXPECT_EQ(pool.clock(), 7u);

  // One workspace above the budget is created, then evicted by the re-accounting.
  const std::uint64_t huge = 3 * big;
  pool.workspace(huge, 0, 0);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{huge, 0, 0}}));
  pool.reaccount();
  EXPECT_TRUE(keys(pool).empty());
  EXPECT_EQ(pool.retained_bytes(), 0u);
}

}  // namespace

// Bodies of a pile: each with a diagonal mass block and contacts that reach only some
// of its DOFs. A body of at most six DOFs is still eliminated whole, its DOFs
// consecutive in the order and one supernode of L; a larger block (a tree) keeps its
// DOFs apart. Either way the factor solves H = M + Σ JᵀJ.
TEST(SparsePatternTest, SmallBodiesAreEliminatedWholeAndTheFactorSolvesH) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> block_offsets;
    std::vector<std::vector<std::uint64_t>> rows;
    bool whole;
  };
  const Case cases[] = {
      {"three free bodies, ground and body contacts",
       {0, 6, 12, 18},
       {{2, 3, 4}, {0, 1, 2, 6, 7, 11}, {2, 8, 9}, {9, 10, 12, 13, 17}, {14, 15}, {3, 16}},
       true},
      {"a free body and a point mass", {0, 6, 9}, {{1, 2}, {4, 6, 7}, {0, 8}}, true},
      {"one nine-DOF block, a chain of rows", {0, 9}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}, {7, 8}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t n = c.block_offsets.back();
    Eigen::MatrixXf mass = Eigen::MatrixXf::Zero(n, n);
    std::vector<float> values;
    for (std::size_t k = 0; k + 1 < c.block_offsets.size(); ++k) {
      const std::uint64_t start = c.block_offsets[k], size = c.block_offsets[k + 1] - start;
      for (std::uint64_t col = 0; col < size; ++col)
        for (std::uint64_t row = 0; row < size; ++row) {
          const float value = row == col ? 1.0f + 0.25f * static_cast<float>(start + row) : 0.0f;
          values.push_back(value);
          mass(start + row, start + col) = value;
        }
    }
    Rows rows(n);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      std::vector<std::pair<std::uint64_t, float>> entries;
      for (std::size_t e = 0; e < c.rows[r].size(); ++e)
        entries.emplace_back(c.rows[r][e], 0.5f + 0.3f * static_cast<float>((r + e) % 4) - 0.4f * (e % 2));
      rows.add(entries);
    }
    SparseWorkspacePool pool;
    pool.prepare_effective_mass(n, 0, c.rows.size(), values, c.block_offsets);
    SparseWorkspace& w = prepare_sparse_system(pool, n, EqualityConstraintsView{}, rows.view());
    const SparsePattern& p = w.pattern;
    for (std::size_t k = 0; k + 1 < c.block_offsets.size(); ++k) {
      const std::uint64_t start = c.block_offsets[k], end = c.block_offsets[k + 1];
      std::uint64_t first = n, last = 0;
      for (std::uint64_t d = start; d < end; ++d) {
        first = std::min(first, p.iperm[d]);
        last = std::max(last, p.iperm[d]);
      }
      const bool consecutive = last - first + 1 == end - start;
      EXPECT_EQ(consecutive && p.supernode_last[first] >= last, c.whole) << "block " << k;
    }
    // H from the dense M + Σ JᵀJ into its slots; L holds it and the fill.
    const Eigen::MatrixXf J = rows.view().J_uni.to_dense();
    const Eigen::MatrixXf H = mass + J.transpose() * J;
    for (std::size_t s = 0; s < p.h_entry_rows.size(); ++s)
      w.h_values[s] = H(static_cast<Eigen::Index>(p.h_entry_rows[s]), static_cast<Eigen::Index>(p.h_entry_cols[s]));
    Eigen::VectorXf b(n);
    for (std::uint64_t i = 0; i < n; ++i) b(static_cast<Eigen::Index>(i)) = std::sin(1.0f + static_cast<float>(i));
    std::copy(b.data(), b.data() + n, w.step.begin());
    ASSERT_TRUE(solve_sparse_cholesky(w));
    const Eigen::VectorXf x = Eigen::Map<const Eigen::VectorXf>(w.step.data(), n);
    EXPECT_LT((H * x - b).cwiseAbs().maxCoeff(), 1e-5f * b.cwiseAbs().maxCoeff());
  }
}
