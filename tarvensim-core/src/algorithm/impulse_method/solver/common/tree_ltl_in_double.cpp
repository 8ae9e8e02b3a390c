#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;

/// Four doubles: one AVX2 register, or two SSE2 ones in the baseline kernels.
using Packet = double __attribute__((vector_size(32)));
constexpr std::uint64_t kLanes = 4;

/// Rows [lo, hi] of the tree, each one's parent the one before it.
struct Run {
  std::uint64_t lo;
  std::uint64_t hi;
};

/// Whether row r hangs from r − 1.
bool hangs_from_previous(std::span<const std::uint64_t> parents, std::uint64_t r) {
  return r > 0 && parents[r] == r - 1;
}

/// lows[k] = the first row of k's run, [lows[k], k] each row's parent the row before it.
void run_lows(std::span<const std::uint64_t> parents, std::vector<std::uint64_t>& lows) {
  lows.resize(parents.size());
  std::uint64_t lo = 0;
  for (std::uint64_t k = 0; k < parents.size(); ++k) {
    if (!hangs_from_previous(parents, k)) lo = k;
    lows[k] = lo;
  }
}

/// The chain from `top` to the root as runs, nearest first; `lows` as `run_lows` forms it, so
/// that each run is found at once rather than walked down row by row (a chain's blocks would
/// each walk all of it).
void chain_runs(std::span<const std::uint64_t> parents, std::span<const std::uint64_t> lows, std::uint64_t top,
                std::vector<Run>& runs) {
  runs.clear();
  while (top != NO_PARENT) {
    const std::uint64_t lo = lows[top];
    runs.push_back({lo, top});
    top = parents[lo];
  }
}

/// The rows of one block and where they sit: rows b … b + R − 1 of the row-major n × n `h`.
struct Block {
  double* h;
  std::uint64_t n;
  std::uint64_t b;
  std::uint64_t rows;

  double* row(std::uint64_t r) const { return h + r * n; }
};

/// y_g[j] −= Σ_r w[r·4 + g]·x_r[j] (r = 0 … R − 1 in turn, the sum from +0) for the four
/// rows g at once, one packet over g for each j ∈ [begin, end); row g takes column j only
/// where j + g ≤ top (the triangle of rows top, top − 1, …).
[[gnu::always_inline]] inline void update_columns_across_rows(const Block& block, double* const* y, const double* w,
                                                              std::uint64_t begin, std::uint64_t end,
                                                              std::uint64_t top) {
  const double* const x = block.row(block.b);
  std::uint64_t j = begin;
  // Two columns to a step, so that each one's chain of additions runs beside the other's.
  for (; j + 2 <= end; j += 2) {
    Packet sum{}, next{};
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      Packet weight;
      std::memcpy(&weight, w + r * kLanes, sizeof weight);
      sum += weight * x[r * block.n + j];
      next += weight * x[r * block.n + j + 1];
    }
    for (std::uint64_t g = 0; g < kLanes && j + g <= top; ++g) y[g][j] -= sum[g];
    for (std::uint64_t g = 0; g < kLanes && j + 1 + g <= top; ++g) y[g][j + 1] -= next[g];
  }
  if (j < end) {
    Packet sum{};
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      Packet weight;
      std::memcpy(&weight, w + r * kLanes, sizeof weight);
      sum += weight * x[r * block.n + j];
    }
    for (std::uint64_t g = 0; g < kLanes && j + g <= top; ++g) y[g][j] -= sum[g];
  }
}

/// y_g[j] −= Σ_r w[r·G + g]·x_r[j] (r = 0 … R − 1 in turn, the sum from +0) for g < G and
/// j ∈ [begin, end), x_r row b + r of the block: eight and then four values of j to a step
/// (each packet of x serving G rows), the rest one value of j to a step (across the rows when
/// G is a packet's), every value of j by the same operations.
template <int G>
[[gnu::always_inline]] inline void update_rows(const Block& block, double* const* y, const double* w,
                                               std::uint64_t begin, std::uint64_t end) {
  static_assert(G == 1 || G == static_cast<int>(kLanes));
  const std::uint64_t rows = block.rows;
  const double* const x = block.row(block.b);
  const std::uint64_t n = block.n;
  std::uint64_t j = begin;
  for (; j + 2 * kLanes <= end; j += 2 * kLanes) {
    Packet low[G], high[G];
    for (int g = 0; g < G; ++g) low[g] = high[g] = Packet{};
    for (std::uint64_t r = 0; r < rows; ++r) {
      Packet a, c;
      std::memcpy(&a, x + r * n + j, sizeof a);
      std::memcpy(&c, x + r * n + j + kLanes, sizeof c);
      for (int g = 0; g < G; ++g) {
        low[g] += w[r * G + g] * a;
        high[g] += w[r * G + g] * c;
      }
    }
    for (int g = 0; g < G; ++g) {
      Packet a, c;
      std::memcpy(&a, y[g] + j, sizeof a);
      std::memcpy(&c, y[g] + j + kLanes, sizeof c);
      a -= low[g];
      c -= high[g];
      std::memcpy(y[g] + j, &a, sizeof a);
      std::memcpy(y[g] + j + kLanes, &c, sizeof c);
    }
  }
  if (j + kLanes <= end) {
    Packet sum[G];
    for (int g = 0; g < G; ++g) sum[g] = Packet{};
    for (std::uint64_t r = 0; r < rows; ++r) {
      Packet a;
      std::memcpy(&a, x + r * n + j, sizeof a);
      for (int g = 0; g < G; ++g) sum[g] += w[r * G + g] * a;
    }
    for (int g = 0; g < G; ++g) {
      Packet a;
      std::memcpy(&a, y[g] + j, sizeof a);
      a -= sum[g];
      std::memcpy(y[g] + j, &a, sizeof a);
    }
    j += kLanes;
  }
  if constexpr (G == 1) {
    for (; j < end; ++j) {
      double sum = 0.0;
      for (std::uint64_t r = 0; r < rows; ++r) sum += w[r] * x[r * n + j];
      y[0][j] -= sum;
    }
  } else {
    update_columns_across_rows(block, y, w, j, end, end + kLanes);
  }
}

/// G rows i0, i0 − 1, … of run `q` of the chain: each takes the block's update over the
/// columns of the chain they share, the runs past q and [lo, i0 − G + 1] of run q, and then
/// the G − 1 columns above that which the first rows also take. The weights go row r of the
/// block by row, L(b + r, i0 − g) at r·G + g.
template <int G>
[[gnu::always_inline]] inline void update_chain_rows(const Block& block, std::span<const Run> runs, std::size_t q,
                                                     std::uint64_t i0, double* weights) {
  double* y[G];
  for (int g = 0; g < G; ++g) y[g] = block.row(i0 - static_cast<std::uint64_t>(g));
  if constexpr (G == static_cast<int>(kLanes)) {
    // Row r's L(b + r, i0 − 3 … i0), reversed.
    using Order = std::int64_t __attribute__((vector_size(32)));
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      Packet a;
      std::memcpy(&a, block.row(block.b + r) + i0 - (kLanes - 1), sizeof a);
      a = __builtin_shuffle(a, Order{3, 2, 1, 0});
      std::memcpy(weights + r * kLanes, &a, sizeof a);
    }
  } else {
    for (std::uint64_t r = 0; r < block.rows; ++r) weights[r] = block.row(block.b + r)[i0];
  }
  const std::uint64_t last = i0 - (G - 1);
  update_rows<G>(block, y, weights, runs[q].lo, last + 1);
  for (std::size_t p = q + 1; p < runs.size(); ++p) update_rows<G>(block, y, weights, runs[p].lo, runs[p].hi + 1);
  if constexpr (G > 1) update_columns_across_rows(block, y, weights, last + 1, i0 + 1, i0);
}

/// The chain's update by the block: every row of each run, four at a time from its top.
[[gnu::always_inline]] inline void update_chain(const Block& block, std::span<const Run> runs, double* weights) {
  for (std::size_t q = 0; q < runs.size(); ++q) {
    std::uint64_t remaining = runs[q].hi - runs[q].lo + 1;
    for (std::uint64_t i = runs[q].hi; remaining > 0;) {
      if (remaining >= 4) {
        update_chain_rows<4>(block, runs, q, i, weights);
        i -= 4;
        remaining -= 4;
      } else {
        update_chain_rows<1>(block, runs, q, i, weights);
        --i;
        --remaining;
      }
    }
  }
}

/// y[i] += w·x[i] for i in [0, count): eight and then four values to a step, the rest one by
/// one, each by the same two operations.
[[gnu::always_inline]] inline void add_scaled(double* y, const double* x, double w, std::uint64_t count) {
  std::uint64_t i = 0;
  for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
    Packet a, c, p, q;
    std::memcpy(&a, y + i, sizeof a);
    std::memcpy(&c, y + i + kLanes, sizeof c);
    std::memcpy(&p, x + i, sizeof p);
    std::memcpy(&q, x + i + kLanes, sizeof q);
    a += w * p;
    c += w * q;
    std::memcpy(y + i, &a, sizeof a);
    std::memcpy(y + i + kLanes, &c, sizeof c);
  }
  if (i + kLanes <= count) {
    Packet a, p;
    std::memcpy(&a, y + i, sizeof a);
    std::memcpy(&p, x + i, sizeof p);
    a += w * p;
    std::memcpy(y + i, &a, sizeof a);
    i += kLanes;
  }
  for (; i < count; ++i) y[i] += w * x[i];
}

/// y[j] −= w·x[j] for j in the block's rows below `end` and on the chain, as
/// y[j] + (−w)·x[j], the same value (negation is exact, and a − b is a + (−b)).
[[gnu::always_inline]] inline void subtract_scaled_row(double* y, const double* x, double w, std::uint64_t b,
                                                       std::uint64_t end, std::span<const Run> runs) {
  add_scaled(y + b, x + b, -w, end - b);
  for (const Run& run : runs) add_scaled(y + run.lo, x + run.lo, -w, run.hi - run.lo + 1);
}

/// y[i] /= d for i in [0, count): four values to a step, the rest one by one, each by the
/// same division.
[[gnu::always_inline]] inline void divide(double* y, double d, std::uint64_t count) {
  std::uint64_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Packet a;
    std::memcpy(&a, y + i, sizeof a);
    a /= d;
    std::memcpy(y + i, &a, sizeof a);
  }
  for (; i < count; ++i) y[i] /= d;
}

/// The block eliminated within itself, its rows from the last: L(r, r) = √pivot, row r of L
/// is row r of H over L(r, r) on its chain, and each row i < r of the block takes
/// H(i, j) −= L(r, i)·L(r, j) for j ≤ i on its chain. false where the rule stopped.
[[gnu::always_inline]] inline bool eliminate_block(const Block& block, std::span<const Run> runs, PivotRule& rule) {
  for (std::uint64_t r = block.b + block.rows; r-- > block.b;) {
    double* const row = block.row(r);
    const std::optional<double> pivot = rule.accept(r, row[r]);
    if (!pivot) return false;
    const double l_rr = std::sqrt(*pivot);
    row[r] = l_rr;
    divide(row + block.b, l_rr, r - block.b);
    for (const Run& run : runs) divide(row + run.lo, l_rr, run.hi - run.lo + 1);
    for (std::uint64_t i = r; i-- > block.b;) subtract_scaled_row(block.row(i), row, row[i], block.b, i + 1, runs);
  }
  return true;
}

[[gnu::always_inline]] inline bool factorize(std::span<double> h, std::span<const std::uint64_t> parents,
                                             PivotRule& rule) {
  const std::uint64_t n = parents.size();
  std::vector<Run> runs;
  std::vector<std::uint64_t> lows;
  run_lows(parents, lows);
  std::vector<double> weights(4 * std::max(kBlockRows, kShortBlockRows));
  for (std::uint64_t t = n; t-- > 0;) {
    // Rows [b, t] of t's run; the chain below b is b's depth, at most b rows.
    const std::uint64_t rows = t >= kChainInCache + kBlockRows ? kBlockRows : kShortBlockRows;
    std::uint64_t b = t;
    while (t - b + 1 < rows && hangs_from_previous(parents, b)) --b;
    const Block block{h.data(), n, b, t - b + 1};
    chain_runs(parents, lows, parents[b], runs);
    if (!eliminate_block(block, runs, rule)) return false;
    update_chain(block, runs, weights.data());
    t = b;
  }
  return true;
}

bool factorize_baseline(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule) {
  return factorize(h, parents, rule);
}

[[gnu::target("avx2")]] bool factorize_wide(std::span<double> h, std::span<const std::uint64_t> parents,
                                            PivotRule& rule) {
  return factorize(h, parents, rule);
}

[[gnu::always_inline]] inline void invert(const double* factor, std::span<const std::uint64_t> parents,
                                           double* inverse, double* x, double* xt) {
  const std::uint64_t n = parents.size();
  // Row j of X from L·X = 1: X(j, j) = 1/L(j, j) and, for i < j,
  //   X(j, i) = −(Σ_l L(j, l)·X(l, i))/L(j, j)   over the ancestors l of j, nearest first,
  // each term a row l of X (zero past its diagonal) scaled and added over [0, l].
  for (std::uint64_t j = 0; j < n; ++j) {
    double* const row = x + j * n;
    std::fill(row, row + j, 0.0);
    for (std::uint64_t l = parents[j]; l != NO_PARENT; l = parents[l]) {
      add_scaled(row, x + l * n, factor[j * n + l], l + 1);
    }
    const double l_jj = factor[j * n + j];
    for (std::uint64_t i = 0; i < j; ++i) row[i] = -(row[i] / l_jj);
    row[j] = 1.0 / l_jj;
  }
  // Row b of X·Xᵀ from its diagonal on: Σ_l X(b, l)·X(b.., l) over l = b and its ancestors,
  // the columns of X taken as rows of Xᵀ so that each term is added over a run of values.
  for (std::uint64_t a = 0; a < n; ++a) {
    for (std::uint64_t l = 0; l <= a; ++l) xt[l * n + a] = x[a * n + l];
  }
  for (std::uint64_t b = 0; b < n; ++b) {
    double* const row = inverse + b * n;
    std::fill(row + b, row + n, 0.0);
    add_scaled(row + b, xt + b * n + b, x[b * n + b], n - b);
    for (std::uint64_t l = parents[b]; l != NO_PARENT; l = parents[l]) {
      add_scaled(row + b, xt + l * n + b, x[b * n + l], n - b);
    }
  }
}

void inverse_baseline(const double* factor, std::span<const std::uint64_t> parents, double* target, double* x,
                      double* xt) {
  invert(factor, parents, target, x, xt);
}

[[gnu::target("avx2")]] void inverse_wide(const double* factor, std::span<const std::uint64_t> parents,
                                          double* target, double* x, double* xt) {
  invert(factor, parents, target, x, xt);
}

/// Faults unless `h` is n × n over `parents` and every parent is an earlier row.
void check_tree(std::span<const double> h, std::span<const std::uint64_t> parents) {
  const std::uint64_t n = parents.size();
  if (h.size() != n * n) tarven_utils::fault("tree factorisation needs n × n entries");
  for (std::uint64_t k = 0; k < n; ++k) {
    if (parents[k] != NO_PARENT && parents[k] >= k) tarven_utils::fault("tree factorisation needs earlier parents");
  }
}

}  // namespace

void inverse_of_tree_ltl_in_double(std::span<const double> l, std::span<const std::uint64_t> parents,
                                   std::span<double> inverse, std::span<double> scratch) {
  check_tree(l, parents);
  const std::uint64_t n = parents.size();
  if (inverse.size() != n * n || scratch.size() != 2 * n * n) {
    tarven_utils::fault("tree inverse needs n × n entries and 2n² of scratch");
  }
  double* const x = scratch.data();
  double* const xt = x + n * n;
  if (tarven_utils::has_wide_vectors()) {
    inverse_wide(l.data(), parents, inverse.data(), x, xt);
  } else {
    inverse_baseline(l.data(), parents, inverse.data(), x, xt);
  }
}

bool factorize_tree_ltl_in_double(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule) {
  check_tree(h, parents);
  return tarven_utils::has_wide_vectors() ? factorize_wide(h, parents, rule) : factorize_baseline(h, parents, rule);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
