#include "algebra_sparse/factorization/ltl.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/LU>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "faults_with.hpp"

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::view_mut;
using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using algebra_sparse::factorization::ltl::FactorizationError;
using algebra_sparse::factorization::ltl::ltl;

constexpr std::uint64_t none = NO_PARENT;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

bool is_ancestor(const std::vector<std::uint64_t>& parents, std::uint64_t a, std::uint64_t d) {
  for (std::uint64_t p = parents[d]; p != none; p = parents[p]) {
    if (p == a) return true;
  }
  return false;
}

/// Equal bits, or both NaN.
bool same_value(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

/// L as ltl's loops define it, entry by entry (the strict upper triangle keeps the input's).
DMatrix<float> factor_by_recurrence(DMatrix<float> l, const std::vector<std::uint64_t>& parents) {
  for (std::uint64_t k = static_cast<std::uint64_t>(l.rows()); k-- > 0;) {
    l(k, k) = std::sqrt(l(k, k));
    for (std::uint64_t i = parents[k]; i != none; i = parents[i]) l(k, i) = l(k, i) / l(k, k);
    for (std::uint64_t i = parents[k]; i != none; i = parents[i]) {
      l(i, i) = l(i, i) - l(k, i) * l(k, i);
      for (std::uint64_t j = parents[i]; j != none; j = parents[j]) l(i, j) = l(i, j) - l(k, i) * l(k, j);
    }
  }
  return l;
}

/// (X·Xᵀ)(a, b) for a ≥ b: X(b, b)·X(a, b), then X(b, l)·X(a, l) for the ancestors l of b,
/// nearest first; the upper triangle mirrors the lower.
DMatrix<float> tree_product(const DMatrix<float>& x, const std::vector<std::uint64_t>& parents) {
  const auto n = static_cast<std::uint64_t>(x.rows());
  DMatrix<float> product(n, n);
  for (std::uint64_t b = 0; b < n; ++b) {
    for (std::uint64_t a = b; a < n; ++a) {
      float t = x(b, b) * x(a, b);
      for (std::uint64_t l = parents[b]; l != none; l = parents[l]) t = t + x(b, l) * x(a, l);
      product(a, b) = product(b, a) = t;
    }
  }
  return product;
}

/// A random tree of n nodes. With `runs` > 0, each node's parent is the index before it with
/// that probability (runs of consecutive indices, as a tree of joints numbers its degrees of
/// freedom; 1 makes one chain).
std::vector<std::uint64_t> random_tree(std::uint64_t n, std::mt19937& rng, double runs) {
  std::vector<std::uint64_t> parents(n, none);
  for (std::uint64_t i = 1; i < n; ++i) {
    if (runs > 0.0 && std::bernoulli_distribution(runs)(rng)) {
      parents[i] = i - 1;
    } else if (std::bernoulli_distribution(0.85)(rng)) {
      parents[i] = std::uniform_int_distribution<std::uint64_t>(0, i - 1)(rng);
    }
  }
  return parents;
}

/// X = L⁻¹ from the factor storage, entry by entry: X(i, i) = 1/L(i, i) and X(j, i) =
/// −Σ L(j, l)·X(l, i)/L(j, j) over the ancestors l ≥ i of j, nearest first, for every j > i;
/// zeros above the diagonal.
DMatrix<float> inverse_by_recurrence(DMatrix<float> x, const std::vector<std::uint64_t>& parents) {
  const auto n = static_cast<std::uint64_t>(x.rows());
  x.triangularView<Eigen::StrictlyUpper>().setZero();
  for (std::uint64_t i = 0; i < n; ++i) {
    x(i, i) = 1.0f / x(i, i);
    for (std::uint64_t j = i + 1; j < n; ++j) {
      float s = 0.0f;
      for (std::uint64_t l = parents[j]; l != none && l >= i; l = parents[l]) s += x(j, l) * x(l, i);
      x(j, i) = -s / x(j, j);
    }
  }
  return x;
}

/// H⁻¹·b from the factor storage, as written: Lᵀ·y = b from the last row up (y_i = b_i/L(i, i),
/// then b_j −= y_i·L(i, j) for the ancestors j of i, nearest first), then L·x = y from the
/// first row down (x_i −= L(i, j)·x_j over the same ancestors, then x_i /= L(i, i)).
std::vector<float> solve_by_recurrence(const DMatrix<float>& l, const std::vector<std::uint64_t>& parents,
                                       std::vector<float> b) {
  const auto n = static_cast<std::uint64_t>(l.rows());
  for (std::uint64_t i = n; i-- > 0;) {
    b[i] = b[i] / l(i, i);
    for (std::uint64_t j = parents[i]; j != none; j = parents[j]) b[j] = b[j] - b[i] * l(i, j);
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = parents[i]; j != none; j = parents[j]) b[i] = b[i] - l(i, j) * b[j];
    b[i] = b[i] / l(i, i);
  }
  return b;
}

/// A tree of n nodes in runs of consecutive indices (each node the parent of the next), their
/// lengths taken in turn from `lengths`: run r > 0 hangs from node hang(r, first, last) of the
/// run before it (first and last its ends), or is a root of its own where that gives none.
template <class Hang>
std::vector<std::uint64_t> tree_of_runs(std::uint64_t n, const std::vector<std::uint64_t>& lengths, Hang hang) {
  std::vector<std::uint64_t> parents(n, none);
  std::uint64_t first = 0;
  for (std::uint64_t r = 0, begin = 0; begin < n; ++r) {
    const std::uint64_t end = std::min(n, begin + lengths[r % lengths.size()]);
    if (r > 0) parents[begin] = hang(r, first, begin - 1);
    for (std::uint64_t i = begin + 1; i < end; ++i) parents[i] = i - 1;
    first = begin;
    begin = end;
  }
  return parents;
}

/// Trees of the shapes joints give, by name, of n nodes each.
std::vector<std::pair<const char*, std::vector<std::uint64_t>>> tree_shapes(std::uint64_t n) {
  std::vector<std::uint64_t> star(n, none), binary(n, none);
  for (std::uint64_t i = 1; i < n; ++i) {
    star[i] = 0;
    binary[i] = (i - 1) / 2;
  }
  return {
      {"chain", tree_of_runs(n, {n}, [](std::uint64_t, std::uint64_t, std::uint64_t) { return none; })},
      // A free joint's six DOFs, then limbs of hinges and balls, every other one hung from
      // the free joint's last DOF, the others from the second node of the limb before.
      {"free root with limbs", tree_of_runs(n, {6, 3, 4, 2, 1, 5, 3},
                                            [](std::uint64_t r, std::uint64_t first, std::uint64_t last) {
                                              return r % 2 == 1 ? std::uint64_t{5} : std::min(first + 1, last);
                                            })},
      // Runs past a packet of eight, each hung from the middle of the one before.
      {"long runs", tree_of_runs(n, {9, 17, 3, 8, 12},
                                 [](std::uint64_t, std::uint64_t first, std::uint64_t last) {
                                   return first + (last - first) / 2;
                                 })},
      {"forest of chains", tree_of_runs(n, {5, 2, 7}, [](std::uint64_t, std::uint64_t, std::uint64_t) { return none; })},
      {"star", star},
      {"binary", binary},
  };
}

/// A random tree and H = Lᵀ·L with L lower triangular on the tree's pattern, so H is SPD with
/// tree sparsity. Entries the factorisation must not read (upper triangle, lower entries off
/// the ancestor chains) are NaN in `input`.
struct TreeProblem {
  std::vector<std::uint64_t> parents;
  Eigen::MatrixXd h;
  DMatrix<float> input;

  TreeProblem(std::uint64_t n, std::mt19937& rng, double runs = 0.0) : TreeProblem(random_tree(n, rng, runs), rng) {}

  /// The matrix of a given tree.
  TreeProblem(std::vector<std::uint64_t> tree, std::mt19937& rng) : parents(std::move(tree)) {
    const auto n = static_cast<std::uint64_t>(parents.size());
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd l = Eigen::MatrixXd::Zero(n, n);
    for (std::uint64_t i = 0; i < n; ++i) {
      l(i, i) = 1.0 + std::abs(value(rng));
      for (std::uint64_t j = parents[i]; j != none; j = parents[j]) l(i, j) = value(rng);
    }
    h = l.transpose() * l;
    input = h.cast<float>();
    for (std::uint64_t i = 0; i < n; ++i) {
      for (std::uint64_t j = 0; j < n; ++j) {
        if (j > i || (j < i && !is_ancestor(parents, j, i))) input(i, j) = nan;
      }
    }
  }
};

TEST(Ltl, RandomTreeMatricesReconstructSolveAndInvert) {
  std::mt19937 rng(2024);
  for (std::uint64_t n : {1u, 2u, 5u, 12u, 30u}) {
    for (int trial = 0; trial < 4; ++trial) {
      TreeProblem p(n, rng);
      DMatrix<float> storage = p.input;
      auto factorization = ltl<float>(view_mut(storage), p.parents);
      ASSERT_TRUE(factorization.has_value()) << factorization.error().message();

      const Eigen::MatrixXd l = storage.cast<double>().triangularView<Eigen::Lower>();
      for (std::uint64_t i = 0; i < n; ++i) {
        // Above the diagonal, column j holds row j of L on its chain; the rest is untouched.
        for (std::uint64_t j = i + 1; j < n; ++j) {
          if (is_ancestor(p.parents, i, j))
            EXPECT_EQ(storage(i, j), storage(j, i)) << "at (" << i << ", " << j << ")";
          else
            EXPECT_TRUE(std::isnan(storage(i, j))) << "touched (" << i << ", " << j << ")";
        }
        for (std::uint64_t j = 0; j < i; ++j) {
          if (!is_ancestor(p.parents, j, i)) {
            EXPECT_TRUE(std::isnan(storage(i, j))) << "touched (" << i << ", " << j << ")";
          }
        }
      }
      const Eigen::MatrixXd l_clean = l.unaryExpr([](double v) { return std::isnan(v) ? 0.0 : v; });
      EXPECT_LT((l_clean.transpose() * l_clean - p.h).cwiseAbs().maxCoeff(), 1e-4 * p.h.cwiseAbs().maxCoeff())
          << "n = " << n;

      Eigen::VectorXd rhs = Eigen::VectorXd::Random(n);
      std::vector<float> b(rhs.data(), rhs.data() + n);
      factorization->solve_in_place(b);
      const Eigen::VectorXd expected = p.h.ldlt().solve(rhs);
      const double scale = expected.cwiseAbs().maxCoeff();
      for (std::uint64_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], expected[i], 1e-3 * scale) << "n = " << n;

      DMatrix<float> inverse(n, n);
      std::move(*factorization).inverse_to(view_mut(inverse));
      const Eigen::MatrixXd expected_inverse = p.h.inverse();
      EXPECT_LT((inverse.cast<double>() - expected_inverse).cwiseAbs().maxCoeff(),
                1e-3 * expected_inverse.cwiseAbs().maxCoeff())
          << "n = " << n;
    }
  }
}

/// Factorises and inverts p's matrix and compares, bit for bit, the factor with
/// `factor_by_recurrence`, a solve with `solve_by_recurrence`, the storage after inverse_to (X)
/// with `inverse_by_recurrence` and the inverse with X·Xᵀ over X's pattern; the first entry
/// that differs fails, named after `label`.
void check_against_recurrences(const TreeProblem& p, const std::string& label) {
  const auto n = static_cast<std::uint64_t>(p.parents.size());
  DMatrix<float> storage = p.input;
  auto factorization = ltl<float>(view_mut(storage), p.parents);
  ASSERT_TRUE(factorization.has_value()) << label;
  const DMatrix<float> l = factor_by_recurrence(p.input, p.parents);
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = 0; j <= i; ++j) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(storage(i, j)), std::bit_cast<std::uint32_t>(l(i, j)))
          << label << " L(" << i << ", " << j << ")";
    }
  }
  std::vector<float> b(n);
  for (std::uint64_t i = 0; i < n; ++i) b[i] = 0.25f * static_cast<float>(i) - 1.0f / static_cast<float>(3 + i);
  const std::vector<float> solved = solve_by_recurrence(storage, p.parents, b);
  factorization->solve_in_place(b);
  for (std::uint64_t i = 0; i < n; ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(b[i]), std::bit_cast<std::uint32_t>(solved[i])) << label << " x_" << i;
  const DMatrix<float> x = inverse_by_recurrence(storage, p.parents);
  const DMatrix<float> product = tree_product(x, p.parents);
  DMatrix<float> inverse(n, n);
  std::move(*factorization).inverse_to(view_mut(inverse));
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = 0; j < n; ++j) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(storage(j, i)), std::bit_cast<std::uint32_t>(x(j, i)))
          << label << " X(" << j << ", " << i << ")";
      ASSERT_EQ(std::bit_cast<std::uint32_t>(inverse(j, i)), std::bit_cast<std::uint32_t>(product(j, i)))
          << label << " H⁻¹(" << j << ", " << i << ")";
    }
  }
}

TEST(LtlFactorization, FactorAndInverseFollowTheRecurrencesBitForBit) {
  // Evaluated as written, entry by entry: L from ltl's loops must be the factor storage bit
  // for bit; X(i, i) = 1/L(i, i) and X(j, i) = −Σ L(j, l)·X(l, i)/L(j, j) over the ancestors
  // l ≥ i of j, nearest first, for every j > i, must be the storage after inverse_to (zeros'
  // signs included); and the target must be X·Xᵀ summed over X's pattern. Trees of runs of
  // consecutive indices (and one chain) give the factor's column updates every length; a
  // chain of up to eight rows (a free joint's six) is factorised and inverted entry by entry
  // rather than along the tree, to the same bits, and so is a solve with that factor.
  std::mt19937 rng(77);
  for (const double runs : {0.0, 0.75, 1.0}) {
    for (std::uint64_t n : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 16u, 30u}) {
      for (int trial = 0; trial < 4; ++trial) {
        const TreeProblem p(n, rng, runs);
        check_against_recurrences(p, "runs " + std::to_string(runs) + " n = " + std::to_string(n));
      }
    }
  }
}

TEST(LtlFactorization, TreeShapesFollowTheRecurrencesBitForBit) {
  // Every shape of tree the factor's and the inverse's runs and packets tell apart (runs of
  // consecutive nodes shorter than, as long as and longer than a packet, branches from their
  // middles and ends, several roots), at every size up to 40: the factor, X and the target
  // bit for bit as their recurrences give them.
  std::mt19937 rng(5);
  for (std::uint64_t n = 1; n <= 40; ++n) {
    for (auto& [shape, parents] : tree_shapes(n)) {
      const TreeProblem p(std::move(parents), rng);
      check_against_recurrences(p, std::string(shape) + " n = " + std::to_string(n));
    }
  }
}

TEST(LtlFactorization, LargeTreeShapesFollowTheRecurrencesBitForBit) {
  // The inverse takes the rows of a tree of up to 64 by depth and those of a larger one by
  // index: both sides of that bound, to the same bits.
  std::mt19937 rng(11);
  for (const std::uint64_t n : {64u, 65u, 97u}) {
    for (auto& [shape, parents] : tree_shapes(n)) {
      const TreeProblem p(std::move(parents), rng);
      check_against_recurrences(p, std::string(shape) + " n = " + std::to_string(n));
    }
  }
}

TEST(Ltl, EntriesOffTheChainsKeepTheirBits) {
  // Updates of fewer than four rows go in a packet whose other lanes store back what they
  // loaded: with finite markers (each its own value) in the lower entries off the ancestor
  // chains and above the diagonal, every marker below the diagonal must come out as it went
  // in and every other entry as the recurrences give it.
  std::mt19937 rng(53);
  for (const double runs : {0.5, 0.75}) {
    for (std::uint64_t n : {5u, 9u, 30u}) {
      TreeProblem p(n, rng, runs);
      DMatrix<float> input = p.input;
      for (std::uint64_t i = 0; i < n; ++i) {
        for (std::uint64_t j = 0; j < n; ++j) {
          if (std::isnan(input(i, j))) input(i, j) = 1000.0f + static_cast<float>(i * n + j);
        }
      }
      DMatrix<float> storage = input;
      ASSERT_TRUE(ltl<float>(view_mut(storage), p.parents).has_value());
      const DMatrix<float> l = factor_by_recurrence(input, p.parents);
      for (std::uint64_t i = 0; i < n; ++i) {
        for (std::uint64_t j = 0; j <= i; ++j) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(storage(i, j)), std::bit_cast<std::uint32_t>(l(i, j)))
              << "runs " << runs << " n = " << n << " at (" << i << ", " << j << ")";
        }
      }
    }
  }
}

TEST(LtlFactorization, InverseIntoABlockOfALargerMatrixWritesExactlyTheBlock) {
  // The target as H's diagonal blocks hand it over, and the factor storage likewise: views
  // inside larger matrices, their column strides past their rows. They must get the bits
  // matrices of their own get (both triangles of the target: the upper is written as the
  // lower's mirror, in tiles of 4 × 4 and past them; the factor's L, then X), and every entry
  // around them must keep its marker.
  constexpr float marker = 7.0f;
  std::mt19937 rng(31);
  // Random trees, and chains (a short one's columns stored a packet at a time, whole packets
  // only where its columns lie back to back).
  for (const double runs : {0.0, 1.0}) {
    for (std::uint64_t n : {1u, 3u, 4u, 6u, 9u, 13u, 27u}) {
      TreeProblem p(n, rng, runs);
      const auto size = static_cast<Eigen::Index>(n);
      DMatrix<float> own_storage = p.input;
      DMatrix<float> own(size, size);
      auto factorization = ltl<float>(view_mut(own_storage), p.parents);
      ASSERT_TRUE(factorization.has_value());
      const DMatrix<float> own_factor = own_storage;
      std::move(*factorization).inverse_to(view_mut(own));

      DMatrix<float> outer_storage = DMatrix<float>::Constant(size + 4, size + 2, marker);
      algebra_sparse::DMatrixViewMut<float> storage(&outer_storage(1, 1), size, size,
                                                    Eigen::OuterStride<>(outer_storage.outerStride()));
      storage = p.input;
      DMatrix<float> outer = DMatrix<float>::Constant(size + 5, size + 3, marker);
      algebra_sparse::DMatrixViewMut<float> block(&outer(2, 1), size, size, Eigen::OuterStride<>(outer.outerStride()));
      auto again = ltl<float>(storage, p.parents);
      ASSERT_TRUE(again.has_value());
      for (Eigen::Index c = 0; c < size; ++c) {
        for (Eigen::Index r = 0; r < size; ++r) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(storage(r, c)), std::bit_cast<std::uint32_t>(own_factor(r, c)))
              << "n = " << n << " L at (" << r << ", " << c << ")";
        }
      }
      std::move(*again).inverse_to(block);
      const auto expect_block = [&](const DMatrix<float>& m, Eigen::Index top, Eigen::Index left,
                                    const DMatrix<float>& inside_values, const char* what) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
          for (Eigen::Index r = 0; r < m.rows(); ++r) {
            const bool inside = r >= top && r < top + size && c >= left && c < left + size;
            const float expected = inside ? inside_values(r - top, c - left) : marker;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m(r, c)), std::bit_cast<std::uint32_t>(expected))
                << "n = " << n << " " << what << " at (" << r << ", " << c << ")";
          }
        }
      };
      expect_block(outer, 2, 1, own, "target");
      expect_block(outer_storage, 1, 1, own_storage, "X");
    }
  }
}

TEST(LtlFactorization, NonFiniteEntriesFollowTheRecurrencesAlongTheirChains) {
  // A NaN or infinite entry of H spreads through L by ltl's loops and through X = L⁻¹ only
  // along ancestor chains: X(j, i) for an ancestor i of j is the chain's sum, −Σ L(j, l)·X(l, i)
  // over the ancestors l ≥ i of j, nearest first, divided by L(j, j); for any other i it is
  // −0/L(j, j). X and the target must equal these bit for bit, or be NaN where they are NaN
  // (a NaN's sign and payload depend on the operand order the compiler picks), for each kind
  // of poisoned entry.
  enum class Poison { NanPivot, NanOnChain, InfinitePivot };
  std::mt19937 rng(91);
  for (std::uint64_t n : {2u, 7u, 16u}) {
    for (const Poison poison : {Poison::NanPivot, Poison::NanOnChain, Poison::InfinitePivot}) {
      for (int trial = 0; trial < 4; ++trial) {
        TreeProblem p(n, rng);
        const std::uint64_t k = std::uniform_int_distribution<std::uint64_t>(1, n - 1)(rng);
        if (poison == Poison::NanOnChain && p.parents[k] == none) p.parents[k] = k - 1;
        switch (poison) {
          case Poison::NanPivot: p.input(k, k) = nan; break;
          case Poison::NanOnChain: p.input(k, p.parents[k]) = nan; break;
          case Poison::InfinitePivot: p.input(k, k) = std::numeric_limits<float>::infinity(); break;
        }
        DMatrix<float> storage = p.input;
        auto factorization = ltl<float>(view_mut(storage), p.parents);
        ASSERT_TRUE(factorization.has_value());
        DMatrix<float> x = factor_by_recurrence(p.input, p.parents);
        for (std::uint64_t i = 0; i < n; ++i) {
          for (std::uint64_t j = i + 1; j < n; ++j) x(i, j) = 0.0f;
        }
        for (std::uint64_t i = 0; i < n; ++i) {
          x(i, i) = 1.0f / x(i, i);
          for (std::uint64_t j = i + 1; j < n; ++j) {
            if (!is_ancestor(p.parents, i, j)) {
              x(j, i) = -0.0f / x(j, j);
              continue;
            }
            float s = 0.0f;
            for (std::uint64_t l = p.parents[j];; l = p.parents[l]) {
              s += x(j, l) * x(l, i);
              if (l == i) break;
            }
            x(j, i) = -s / x(j, j);
          }
        }
        const DMatrix<float> product = tree_product(x, p.parents);
        DMatrix<float> inverse(n, n);
        std::move(*factorization).inverse_to(view_mut(inverse));
        for (std::uint64_t i = 0; i < n; ++i) {
          for (std::uint64_t j = 0; j < n; ++j) {
            EXPECT_TRUE(same_value(storage(j, i), x(j, i)))
                << "n = " << n << " poison " << static_cast<int>(poison) << " at " << k << " X(" << j << ", " << i
                << ") = " << storage(j, i) << " against " << x(j, i);
            EXPECT_TRUE(same_value(inverse(j, i), product(j, i)))
                << "n = " << n << " poison " << static_cast<int>(poison) << " at " << k << " H⁻¹(" << j << ", " << i
                << ") = " << inverse(j, i) << " against " << product(j, i);
          }
        }
      }
    }
  }
}

TEST(Ltl, OneByOne) {
  DMatrix<float> h(1, 1);
  h << 4.0f;
  const std::vector<std::uint64_t> parents{none};
  auto f = ltl<float>(view_mut(h), parents);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(h(0, 0), 2.0f);
  std::vector<float> b{8.0f};
  f->solve_in_place(b);
  EXPECT_EQ(b[0], 2.0f);
  DMatrix<float> inverse(1, 1);
  std::move(*f).inverse_to(view_mut(inverse));
  EXPECT_EQ(inverse(0, 0), 0.25f);
}

TEST(Ltl, TwoByTwo) {
  DMatrix<float> h(2, 2);
  h << 4, 2, 2, 5;
  const std::vector<std::uint64_t> parents{none, 0};
  ASSERT_TRUE(ltl<float>(view_mut(h), parents).has_value());
  EXPECT_FLOAT_EQ(h(0, 0), std::sqrt(3.2f));
  EXPECT_FLOAT_EQ(h(1, 0), 2.0f / std::sqrt(5.0f));
  EXPECT_FLOAT_EQ(h(1, 1), std::sqrt(5.0f));
  EXPECT_EQ(h(0, 1), h(1, 0));
}

TEST(Ltl, StarNeverTouchesTheEntryBetweenItsLeaves) {
  DMatrix<float> h(3, 3);
  h << 4, 0, 0,
       1, 2, 0,
       1, nan, 3;
  const std::vector<std::uint64_t> parents{none, 0, 0};
  ASSERT_TRUE(ltl<float>(view_mut(h), parents).has_value());
  EXPECT_TRUE(std::isnan(h(2, 1)));
  const float l00 = std::sqrt(4.0f - 0.5f - 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(h(0, 0), l00);
  EXPECT_FLOAT_EQ(h(1, 0), 1.0f / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(h(2, 0), 1.0f / std::sqrt(3.0f));
}

TEST(Ltl, EmptyMatrixSucceeds) {
  DMatrix<float> h(0, 0);
  auto f = ltl<float>(view_mut(h), {});
  ASSERT_TRUE(f.has_value());
  std::vector<float> b;
  f->solve_in_place(b);
}

TEST(Ltl, ErrorsAreValues) {
  struct Case {
    const char* name;
    DMatrix<float> h;
    std::vector<std::uint64_t> parents;
    FactorizationError expected;
    const char* message;
  };
  DMatrix<float> zero_pivot = DMatrix<float>::Identity(3, 3);
  zero_pivot(2, 2) = 0.0f;
  DMatrix<float> negative_pivot = DMatrix<float>::Identity(3, 3);
  negative_pivot(2, 2) = -1.0f;
  // Positive pivots that the updates of the rows below make ≤ 0: H(1, 1) − L(2, 1)² = 0, and
  // H(0, 0) − L(2, 0)² − L(1, 0)² = −3.
  DMatrix<float> pivot_zeroed_by_child = DMatrix<float>::Identity(3, 3);
  pivot_zeroed_by_child(2, 1) = 1.0f;
  DMatrix<float> root_pivot_made_negative = DMatrix<float>::Identity(3, 3);
  root_pivot_made_negative(2, 0) = 2.0f;
  const Case cases[] = {
      {"zero pivot", zero_pivot, {none, 0, 1}, {FactorizationError::NotPositiveDefinite{2, 2}},
       "NotPositiveDefinite { row: 2, col: 2 }"},
      {"negative pivot", negative_pivot, {none, 0, 1}, {FactorizationError::NotPositiveDefinite{2, 2}},
       "NotPositiveDefinite { row: 2, col: 2 }"},
      {"pivot zeroed by its child's update", pivot_zeroed_by_child, {none, 0, 1},
       {FactorizationError::NotPositiveDefinite{1, 1}}, "NotPositiveDefinite { row: 1, col: 1 }"},
      {"root pivot made negative", root_pivot_made_negative, {none, 0, 1},
       {FactorizationError::NotPositiveDefinite{0, 0}}, "NotPositiveDefinite { row: 0, col: 0 }"},
      {"not square", DMatrix<float>::Identity(2, 3), {none, 0}, {FactorizationError::NotSquare{2, 3}},
       "NotSquare { nrows: 2, ncols: 3 }"},
      {"parents too short", DMatrix<float>::Identity(3, 3), {none, 0}, {FactorizationError::DimensionMismatch{3, 2}},
       "DimensionMismatch { expected: 3, found: 2 }"},
  };
  for (const auto& c : cases) {
    DMatrix<float> h = c.h;
    const auto result = ltl<float>(view_mut(h), c.parents);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
    EXPECT_EQ(result.error().message(), c.message) << c.name;
  }
}

TEST(Ltl, RefusedPivotAlongATreeNamesItsRow) {
  // A chain of the short-chain form (a free joint's six rows) and one past it, its rows
  // formed in groups of consecutive rows: a pivot ≤ 0 at any row, first or later in its
  // group, of its own or made so by its child's update (H(k, k) − L(k + 1, k)² = 0), names
  // that row.
  for (const std::uint64_t n : {6u, 12u}) {
    std::vector<std::uint64_t> parents(n, none);
    for (std::uint64_t i = 1; i < n; ++i) parents[i] = i - 1;
    const auto size = static_cast<Eigen::Index>(n);
    for (std::uint64_t k = 0; k < n; ++k) {
      const auto at = static_cast<Eigen::Index>(k);
      DMatrix<float> negative = DMatrix<float>::Identity(size, size);
      negative(at, at) = -1.0f;
      const auto refused = ltl<float>(view_mut(negative), parents);
      ASSERT_FALSE(refused.has_value()) << "n = " << n << ", negative pivot at " << k;
      EXPECT_EQ(refused.error(), (FactorizationError{FactorizationError::NotPositiveDefinite{k, k}})) << n << ", " << k;
      if (k + 1 == n) continue;
      DMatrix<float> zeroed = DMatrix<float>::Identity(size, size);
      zeroed(at + 1, at) = 1.0f;
      const auto zeroed_by_child = ltl<float>(view_mut(zeroed), parents);
      ASSERT_FALSE(zeroed_by_child.has_value()) << "n = " << n << ", pivot zeroed by its child at " << k;
      EXPECT_EQ(zeroed_by_child.error(), (FactorizationError{FactorizationError::NotPositiveDefinite{k, k}}))
          << n << ", " << k;
    }
  }
}

TEST(Ltl, NanPivotDoesNotFail) {
  DMatrix<float> h = DMatrix<float>::Identity(2, 2);
  h(1, 1) = nan;
  h(1, 0) = 0.5f;
  const std::vector<std::uint64_t> parents{none, 0};
  ASSERT_TRUE(ltl<float>(view_mut(h), parents).has_value());
  EXPECT_TRUE(std::isnan(h(1, 1)));
  EXPECT_TRUE(std::isnan(h(0, 0)));
}

TEST(Ltl, ParentOutsideTheMatrixFaultsBeforeWriting) {
  DMatrix<float> h(2, 2);
  h << 4.0f, 1.0f, 1.0f, 9.0f;
  const DMatrix<float> before = h;
  const std::vector<std::uint64_t> parents{none, 2};
  EXPECT_THAT([&] { (void)ltl<float>(view_mut(h), parents); }, faults_with("Matrix index out of bounds."));
  EXPECT_EQ(h, before);
}

TEST(LtlFactorization, SizeChecks) {
  DMatrix<float> h = DMatrix<float>::Identity(3, 3);
  const std::vector<std::uint64_t> parents{none, 0, 0};
  auto f = ltl<float>(view_mut(h), parents);
  ASSERT_TRUE(f.has_value());
  std::vector<float> b(2);
  EXPECT_THAT([&] { f->solve_in_place(b); }, faults_with("RHS must have 3 elements"));
  DMatrix<float> rows2(2, 3), cols2(3, 2);
  EXPECT_THAT([&] { auto g = *f; std::move(g).inverse_to(view_mut(rows2)); }, faults_with("Target must have 3 rows"));
  EXPECT_THAT([&] { auto g = *f; std::move(g).inverse_to(view_mut(cols2)); }, faults_with("Target must have 3 columns"));
}

}  // namespace
