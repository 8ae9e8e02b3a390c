// The blocked LᵀL factorisation of a tree's inertia in double precision: on chains that span
// several blocks, on runs shorter than a packet and on branching trees it gives back the
// factor that made H = LᵀL, leaves the entries off the chains alone, and stops where its
// pivot rule says; the inverse formed from that factor is H's.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using tarvensim_core::algorithm::impulse_method::solver::common::factorize_tree_ltl_in_double;
using tarvensim_core::algorithm::impulse_method::solver::common::inverse_of_tree_ltl_in_double;
using tarvensim_core::algorithm::impulse_method::solver::common::PivotRule;

/// Takes every pivot as it is, noting the rows in the order they come.
class TakeEach final : public PivotRule {
public:
  std::optional<double> accept(std::uint64_t k, double pivot) override {
    order.push_back(k);
    if (stop_at && *stop_at == k) return std::nullopt;
    return pivot;
  }
  std::vector<std::uint64_t> order;
  std::optional<std::uint64_t> stop_at;
};

bool on_chain(const std::vector<std::uint64_t>& parents, std::uint64_t k, std::uint64_t i) {
  for (std::uint64_t a = parents[k]; a != NO_PARENT; a = parents[a]) {
    if (a == i) return true;
  }
  return false;
}

/// A random factor of the tree's pattern (row-major, rows from the diagonal left) and
/// H = LᵀL in the layout the factorisation reads, NaN off the chains.
struct Fixture {
  std::vector<double> l;
  std::vector<double> h;
};

Fixture make(const std::vector<std::uint64_t>& parents, unsigned seed) {
  const std::uint64_t n = parents.size();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> off(-1.0, 1.0);
  std::uniform_real_distribution<double> diagonal(1.0, 2.0);
  Fixture f{std::vector<double>(n * n, 0.0), std::vector<double>(n * n, 0.0)};
  for (std::uint64_t k = 0; k < n; ++k) {
    f.l[k * n + k] = diagonal(random);
    for (std::uint64_t i = 0; i < k; ++i) {
      if (on_chain(parents, k, i)) f.l[k * n + i] = off(random);
    }
  }
  // H(i, j) = Σ_k L(k, i)·L(k, j), for j ≤ i.
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (std::uint64_t k = i; k < n; ++k) sum += f.l[k * n + i] * f.l[k * n + j];
      const bool structural = i == j || on_chain(parents, i, j);
      f.h[i * n + j] = structural ? sum : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return f;
}

std::vector<std::uint64_t> chain(std::uint64_t n) {
  std::vector<std::uint64_t> parents(n);
  for (std::uint64_t k = 0; k < n; ++k) parents[k] = k == 0 ? NO_PARENT : k - 1;
  return parents;
}

/// A trunk of 40 rows; two branches of 35 and 20 from its last row; one of 9 from row 10;
/// and a second root with a run of 3.
std::vector<std::uint64_t> branching_tree() {
  std::vector<std::uint64_t> parents = chain(40);
  const auto grow = [&](std::uint64_t from, std::uint64_t length) {
    for (std::uint64_t k = 0; k < length; ++k) parents.push_back(k == 0 ? from : parents.size() - 1);
  };
  grow(39, 35);
  grow(39, 20);
  grow(10, 9);
  grow(NO_PARENT, 3);
  return parents;
}

struct TreeCase {
  const char* name;
  std::vector<std::uint64_t> parents;
};

void PrintTo(const TreeCase& tree, std::ostream* out) { *out << tree.name; }

class TreeLtlInDouble : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeLtlInDouble, GivesBackTheFactorAndLeavesTheEntriesOffTheChains) {
  const std::vector<std::uint64_t>& parents = GetParam().parents;
  const std::uint64_t n = parents.size();
  Fixture f = make(parents, 7);
  TakeEach rule;
  ASSERT_TRUE(factorize_tree_ltl_in_double(f.h, parents, rule));
  ASSERT_EQ(rule.order.size(), n);
  for (std::uint64_t k = 0; k < n; ++k) EXPECT_EQ(rule.order[k], n - 1 - k) << "rows go from the last";
  double worst = 0.0;
  for (std::uint64_t k = 0; k < n; ++k) {
    for (std::uint64_t i = 0; i <= k; ++i) {
      const double got = f.h[k * n + i];
      if (i == k || on_chain(parents, k, i)) {
        worst = std::max(worst, std::abs(got - f.l[k * n + i]));
      } else {
        EXPECT_TRUE(std::isnan(got)) << "row " << k << ", column " << i << " is off the chain";
      }
    }
  }
  // The factor's entries are O(1) and H's condition is modest: rounding alone.
  EXPECT_LT(worst, 1e-9);
  std::printf("%s: %llu rows, largest error of L %.3g\n", GetParam().name, static_cast<unsigned long long>(n),
              worst);
}

TEST_P(TreeLtlInDouble, TheInverseOfTheFactorIsHsAndTouchesNothingBeforeTheDiagonal) {
  const std::vector<std::uint64_t>& parents = GetParam().parents;
  const std::uint64_t n = parents.size();
  const Fixture f = make(parents, 11);
  // L with NaN off the chains: the inverse must not read them.
  std::vector<double> l = f.l;
  for (std::uint64_t k = 0; k < n; ++k) {
    for (std::uint64_t i = 0; i < n; ++i) {
      if (i != k && !on_chain(parents, k, i)) l[k * n + i] = std::numeric_limits<double>::quiet_NaN();
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> inverse(n * n, nan), scratch(2 * n * n, nan);
  inverse_of_tree_ltl_in_double(l, parents, inverse, scratch);
  // Y symmetric from row b's entries a ≥ b; those before the diagonal stay as they were.
  std::vector<double> y(n * n);
  double largest_y = 0.0;
  for (std::uint64_t b = 0; b < n; ++b) {
    for (std::uint64_t a = 0; a < n; ++a) {
      if (a < b) {
        EXPECT_TRUE(std::isnan(inverse[b * n + a])) << "row " << b << ", column " << a << " is before the diagonal";
        continue;
      }
      y[b * n + a] = y[a * n + b] = inverse[b * n + a];
      largest_y = std::max(largest_y, std::abs(inverse[b * n + a]));
    }
  }
  // H = LᵀL in full; |H·Y − 1| against the rounding of its sums, n·|H|·|Y|·2⁻⁵³.
  std::vector<double> h(n * n, 0.0);
  double largest_h = 0.0;
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = 0; j < n; ++j) {
      for (std::uint64_t k = std::max(i, j); k < n; ++k) h[i * n + j] += f.l[k * n + i] * f.l[k * n + j];
      largest_h = std::max(largest_h, std::abs(h[i * n + j]));
    }
  }
  double worst = 0.0;
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = 0; j < n; ++j) {
      double sum = 0.0;
      for (std::uint64_t k = 0; k < n; ++k) sum += h[i * n + k] * y[k * n + j];
      worst = std::max(worst, std::abs(sum - (i == j ? 1.0 : 0.0)));
    }
  }
  const double relative = worst / (static_cast<double>(n) * largest_h * largest_y);
  EXPECT_LT(relative, 1e-15);
  std::printf("%s: largest |H·Y − 1| %.3g, over n·|H|·|Y| %.3g\n", GetParam().name, worst, relative);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeLtlInDouble,
                         ::testing::Values(TreeCase{"one_row", chain(1)}, TreeCase{"chain_of_3", chain(3)},
                                           TreeCase{"chain_of_70", chain(70)},
                                           TreeCase{"chain_of_101", chain(101)},
                                           TreeCase{"branching", branching_tree()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TreeLtlInDoubleInverse, SizesOtherThanTheTreesFaultAndWriteNothing) {
  const std::vector<std::uint64_t> parents = chain(4);
  const std::vector<double> l = make(parents, 5).l;
  struct Sizes {
    std::size_t factor, inverse, scratch;
  };
  for (const Sizes sizes : {Sizes{15, 16, 32}, Sizes{16, 15, 32}, Sizes{16, 16, 31}}) {
    const std::vector<double> factor(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(sizes.factor));
    std::vector<double> inverse(sizes.inverse, 7.0), scratch(sizes.scratch, 7.0);
    EXPECT_THROW(inverse_of_tree_ltl_in_double(factor, parents, inverse, scratch), tarven_utils::Fault);
    EXPECT_TRUE(std::ranges::all_of(inverse, [](double v) { return v == 7.0; }));
  }
  std::vector<double> inverse(16), scratch(32);
  const std::vector<std::uint64_t> later_parent = {NO_PARENT, 2, 0, 1};
  EXPECT_THROW(inverse_of_tree_ltl_in_double(l, later_parent, inverse, scratch), tarven_utils::Fault);
}

TEST(TreeLtlInDoubleRule, AStopAtARowEndsTheFactorisationThere) {
  const std::vector<std::uint64_t> parents = chain(50);
  Fixture f = make(parents, 3);
  TakeEach rule;
  rule.stop_at = 20;
  EXPECT_FALSE(factorize_tree_ltl_in_double(f.h, parents, rule));
  EXPECT_EQ(rule.order.back(), 20u);
  EXPECT_EQ(rule.order.size(), 30u);
}

TEST(TreeLtlInDoubleRule, ARaisedPivotIsTheOneTaken) {
  // H = [[1, 1], [1, 1]] is singular: row 1's pivot is 1, row 0's then 0, raised to 4.
  class RaiseRowZero final : public PivotRule {
  public:
    std::optional<double> accept(std::uint64_t k, double pivot) override { return k == 0 ? pivot + 4.0 : pivot; }
  } rule;
  std::vector<double> h = {1.0, 0.0, 1.0, 1.0};
  ASSERT_TRUE(factorize_tree_ltl_in_double(h, std::vector<std::uint64_t>{NO_PARENT, 0}, rule));
  EXPECT_DOUBLE_EQ(h[3], 1.0);  // L(1, 1)
  EXPECT_DOUBLE_EQ(h[2], 1.0);  // L(1, 0)
  EXPECT_DOUBLE_EQ(h[0], 2.0);  // √(0 + 4)
}

}  // namespace
