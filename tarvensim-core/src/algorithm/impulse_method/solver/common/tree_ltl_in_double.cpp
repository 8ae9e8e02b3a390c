#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algorithm/row_packet.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;

/// The lanes of the baseline's, the narrow and the widest packet, and the rows of the chain a
/// group updates together (one narrow packet across them where a packet runs across rows).
constexpr std::uint64_t kPair = 2;
constexpr std::uint64_t kNarrow = 4;
constexpr std::uint64_t kWidest = 8;
constexpr std::uint64_t kGroup = kNarrow;

/// W doubles: two, one SSE2 register; four, one AVX2 register; or eight, one AVX-512 register.
/// The baseline kernels take a row's values two at a time: a packet of four is two SSE2
/// registers there, and the sums of a group of rows over such packets took more registers
/// than there are.
template <std::uint64_t W>
using Packet = row_packet::Packet<double, W>;

/// The lanes of a packet across a group's rows in the kernels of packets of W: four, or a pair
/// in the baseline kernels, where GCC keeps a packet of four in memory and takes its shuffles
/// through the stack, each reload waiting for the stores under it.
template <std::uint64_t W>
constexpr std::uint64_t kAcross = std::min(W, kGroup);

/// a's lanes in reverse order.
template <std::uint64_t V>
[[gnu::always_inline]] inline void reverse_lanes(Packet<V>& a) {
  if constexpr (V == kPair) {
    a = __builtin_shufflevector(a, a, 1, 0);
  } else {
    a = __builtin_shufflevector(a, a, 3, 2, 1, 0);
  }
}

/// Marks a kernel's lambda to be inlined where it is used, so that it is compiled for its
/// caller's instruction set.
#define KERNEL_LAMBDA __attribute__((always_inline))

/// The packets that cover [begin, end) from `begin`: two of W values to a step, then one of
/// W, then one of four where W is wider; `packets.template operator()<V, P>(j)` takes the P
/// packets of V values from j. Returns where they end: the values from there on go one by one.
template <std::uint64_t W, class Packets>
[[gnu::always_inline]] inline std::uint64_t in_packets(std::uint64_t begin, std::uint64_t end, Packets&& packets) {
  std::uint64_t j = begin;
  for (; j + 2 * W <= end; j += 2 * W) packets.template operator()<W, 2>(j);
  if (j + W <= end) {
    packets.template operator()<W, 1>(j);
    j += W;
  }
  if constexpr (W > kNarrow) {
    if (j + kNarrow <= end) {
      packets.template operator()<kNarrow, 1>(j);
      j += kNarrow;
    }
  }
  return j;
}

/// Rows [lo, hi] of the tree, each one's parent the one before it.
using Run = TreeRun;

/// Whether row r hangs from r − 1.
bool hangs_from_previous(std::span<const std::uint64_t> parents, std::uint64_t r) {
  return r > 0 && parents[r] == r - 1;
}

/// The chain from `top` to the root as runs, nearest first, into `storage` (room for one a
/// row); `lows` as `tree_run_lows` forms it, so that each run is found at once rather than walked
/// down row by row (a chain's blocks would each walk all of it).
std::span<const Run> chain_runs(std::span<const std::uint64_t> parents, std::span<const std::uint64_t> lows,
                                std::uint64_t top, std::span<Run> storage) {
  std::size_t count = 0;
  while (top != NO_PARENT) {
    const std::uint64_t lo = lows[top];
    storage[count++] = {lo, top};
    top = parents[lo];
  }
  return storage.first(count);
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
/// rows g at once, across them in packets of kAcross<W> for each j ∈ [begin, end); row g takes
/// column j only where j + g ≤ top (the triangle of rows top, top − 1, …).
template <std::uint64_t W>
[[gnu::always_inline]] inline void update_columns_across_rows(const Block& block, double* const* y, const double* w,
                                                              std::uint64_t begin, std::uint64_t end,
                                                              std::uint64_t top) {
  constexpr std::uint64_t V = kAcross<W>;
  constexpr std::uint64_t K = kGroup / V;
  using Across = Packet<V>;
  const double* const x = block.row(block.b);
  std::uint64_t j = begin;
  // Two columns to a step, so that each one's chain of additions runs beside the other's.
  for (; j + 2 <= end; j += 2) {
    Across sum[K]{}, next[K]{};
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      for (std::uint64_t k = 0; k < K; ++k) {
        Across weight;
        std::memcpy(&weight, w + r * kGroup + k * V, sizeof weight);
        sum[k] += weight * x[r * block.n + j];
        next[k] += weight * x[r * block.n + j + 1];
      }
    }
    for (std::uint64_t g = 0; g < kGroup && j + g <= top; ++g) y[g][j] -= sum[g / V][g % V];
    for (std::uint64_t g = 0; g < kGroup && j + 1 + g <= top; ++g) y[g][j + 1] -= next[g / V][g % V];
  }
  if (j < end) {
    Across sum[K]{};
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      for (std::uint64_t k = 0; k < K; ++k) {
        Across weight;
        std::memcpy(&weight, w + r * kGroup + k * V, sizeof weight);
        sum[k] += weight * x[r * block.n + j];
      }
    }
    for (std::uint64_t g = 0; g < kGroup && j + g <= top; ++g) y[g][j] -= sum[g / V][g % V];
  }
}

/// y_g[j] −= Σ_r w[r·G + g]·x_r[j] (r = 0 … R − 1 in turn, the sum from +0) for g < G over
/// the P·V columns from j, P packets of V each loaded value of x serving G rows. Packets of a
/// pair read each weight as a pair, `pairs[r·G + g]` = (w, w): a weight loaded once serves
/// both lanes with no shuffle, which in SSE2 would take an FP pipe the products need.
template <std::uint64_t V, int P, std::uint64_t G>
[[gnu::always_inline]] inline void update_packets(const Block& block, double* const* y, const double* w,
                                                  const Packet<kPair>* pairs, std::uint64_t j) {
  const double* const x = block.row(block.b) + j;
  const std::uint64_t n = block.n;
  Packet<V> sum[P][G];
  for (int p = 0; p < P; ++p) {
    for (std::uint64_t g = 0; g < G; ++g) sum[p][g] = Packet<V>{};
  }
  for (std::uint64_t r = 0; r < block.rows; ++r) {
    Packet<V> a[P];
    for (int p = 0; p < P; ++p) std::memcpy(&a[p], x + r * n + p * V, sizeof a[p]);
    for (std::uint64_t g = 0; g < G; ++g) {
      if constexpr (V == kPair) {
        Packet<kPair> weight = pairs[r * G + g];
        // Held in a register for the P products: GCC would otherwise load it again for
        // each, and the loads, not the FP pipes, would then set the pace.
        asm("" : "+x"(weight));
        for (int p = 0; p < P; ++p) sum[p][g] += weight * a[p];
      } else {
        for (int p = 0; p < P; ++p) sum[p][g] += w[r * G + g] * a[p];
      }
    }
  }
  for (std::uint64_t g = 0; g < G; ++g) {
    for (int p = 0; p < P; ++p) {
      Packet<V> a;
      std::memcpy(&a, y[g] + j + p * V, sizeof a);
      a -= sum[p][g];
      std::memcpy(y[g] + j + p * V, &a, sizeof a);
    }
  }
}

/// y[j + c] −= Σ_r w[r]·x_r[j + c] (r = 0 … R − 1 in turn, the sum from +0) for c < C.
template <std::uint64_t C>
[[gnu::always_inline]] inline void subtract_column_sums(const Block& block, double* y, const double* w,
                                                        std::uint64_t j) {
  const double* const x = block.row(block.b) + j;
  double sum[C]{};
  for (std::uint64_t r = 0; r < block.rows; ++r) {
    for (std::uint64_t c = 0; c < C; ++c) sum[c] += w[r] * x[r * block.n + c];
  }
  for (std::uint64_t c = 0; c < C; ++c) y[j + c] -= sum[c];
}

/// y_g[j] −= Σ_r w[r·G + g]·x_r[j] (r = 0 … R − 1 in turn, the sum from +0) for g < G and
/// j ∈ [begin, end), x_r row b + r of the block: `in_packets` of values of j (each packet of
/// x serving G rows), the rest one value of j to a step (across the rows when G is a group's),
/// every value of j by the same operations.
template <std::uint64_t W, std::uint64_t G>
[[gnu::always_inline]] inline void update_rows(const Block& block, double* const* y, const double* w,
                                               const Packet<kPair>* pairs, std::uint64_t begin, std::uint64_t end) {
  static_assert(G == 1 || G == kGroup);
  std::uint64_t j = in_packets<W>(begin, end, [&]<std::uint64_t V, int P>(std::uint64_t from) KERNEL_LAMBDA {
    update_packets<V, P, G>(block, y, w, pairs, from);
  });
  if constexpr (G == 1) {
    // The columns left, fewer than a narrow packet, all in one pass over the rows, so that
    // their chains of additions run side by side.
    switch (end - j) {
      case 3: subtract_column_sums<3>(block, y[0], w, j); break;
      case 2: subtract_column_sums<2>(block, y[0], w, j); break;
      case 1: subtract_column_sums<1>(block, y[0], w, j); break;
      default: break;
    }
  } else {
    update_columns_across_rows<W>(block, y, w, j, end, end + kGroup);
  }
}

/// G rows i0, i0 − 1, … of run `q` of the chain: each takes the block's update over the
/// columns of the chain they share, the runs past q and [lo, i0 − G + 1] of run q, and then
/// the G − 1 columns above that which the first rows also take. The weights go row r of the
/// block by row, L(b + r, i0 − g) at r·G + g, and in the baseline also as pairs.
template <std::uint64_t W, std::uint64_t G>
[[gnu::always_inline]] inline void update_chain_rows(const Block& block, std::span<const Run> runs, std::size_t q,
                                                     std::uint64_t i0, double* weights, Packet<kPair>* pairs) {
  static_assert(G == 1 || G == kGroup);
  double* y[G];
  for (std::uint64_t g = 0; g < G; ++g) y[g] = block.row(i0 - g);
  if constexpr (G > 1) {
    // Row r's L(b + r, i0 − 3 … i0), reversed: each packet of kAcross<W> reversed, into the
    // mirrored place.
    constexpr std::uint64_t V = kAcross<W>;
    constexpr std::uint64_t K = kGroup / V;
    for (std::uint64_t r = 0; r < block.rows; ++r) {
      const double* const from = block.row(block.b + r) + i0 - (kGroup - 1);
      for (std::uint64_t k = 0; k < K; ++k) {
        Packet<V> a;
        std::memcpy(&a, from + k * V, sizeof a);
        reverse_lanes<V>(a);
        std::memcpy(weights + r * kGroup + (K - 1 - k) * V, &a, sizeof a);
      }
    }
  } else {
    for (std::uint64_t r = 0; r < block.rows; ++r) weights[r] = block.row(block.b + r)[i0];
  }
  if constexpr (W == kPair) {
    for (std::uint64_t k = 0; k < block.rows * G; ++k) pairs[k] = Packet<kPair>{weights[k], weights[k]};
  }
  const std::uint64_t last = i0 - (G - 1);
  update_rows<W, G>(block, y, weights, pairs, runs[q].lo, last + 1);
  for (std::size_t p = q + 1; p < runs.size(); ++p) {
    update_rows<W, G>(block, y, weights, pairs, runs[p].lo, runs[p].hi + 1);
  }
  if constexpr (G > 1) update_columns_across_rows<W>(block, y, weights, last + 1, i0 + 1, i0);
}

/// The chain's update by the block: every row of each run, a group at a time from its top.
template <std::uint64_t W>
[[gnu::always_inline]] inline void update_chain(const Block& block, std::span<const Run> runs, double* weights,
                                                Packet<kPair>* pairs) {
  for (std::size_t q = 0; q < runs.size(); ++q) {
    std::uint64_t remaining = runs[q].hi - runs[q].lo + 1;
    for (std::uint64_t i = runs[q].hi; remaining > 0;) {
      if (remaining >= kGroup) {
        update_chain_rows<W, kGroup>(block, runs, q, i, weights, pairs);
        i -= kGroup;
        remaining -= kGroup;
      } else {
        update_chain_rows<W, 1>(block, runs, q, i, weights, pairs);
        --i;
        --remaining;
      }
    }
  }
}

/// y[i] += w·x[i] for the P packets of V values from i.
template <std::uint64_t V, int P>
[[gnu::always_inline]] inline void add_scaled_packets(double* y, const double* x, double w, std::uint64_t i) {
  Packet<V> a[P], b[P];
  for (int p = 0; p < P; ++p) {
    std::memcpy(&a[p], y + i + p * V, sizeof a[p]);
    std::memcpy(&b[p], x + i + p * V, sizeof b[p]);
  }
  for (int p = 0; p < P; ++p) a[p] += w * b[p];
  for (int p = 0; p < P; ++p) std::memcpy(y + i + p * V, &a[p], sizeof a[p]);
}

/// y[i] += w·x[i] for i in [0, count): `in_packets` of values, the rest one by one, each by
/// the same two operations.
template <std::uint64_t W>
[[gnu::always_inline]] inline void add_scaled(double* y, const double* x, double w, std::uint64_t count) {
  std::uint64_t i = in_packets<W>(0, count, [&]<std::uint64_t V, int P>(std::uint64_t from) KERNEL_LAMBDA {
    add_scaled_packets<V, P>(y, x, w, from);
  });
  for (; i < count; ++i) y[i] += w * x[i];
}

/// y[j] −= w·x[j] for j in the block's rows below `end` and on the chain, as
/// y[j] + (−w)·x[j], the same value (negation is exact, and a − b is a + (−b)).
template <std::uint64_t W>
[[gnu::always_inline]] inline void subtract_scaled_row(double* y, const double* x, double w, std::uint64_t b,
                                                       std::uint64_t end, std::span<const Run> runs) {
  add_scaled<W>(y + b, x + b, -w, end - b);
  for (const Run& run : runs) add_scaled<W>(y + run.lo, x + run.lo, -w, run.hi - run.lo + 1);
}

/// y[i] /= d for the P packets of V values from i.
template <std::uint64_t V, int P>
[[gnu::always_inline]] inline void divide_packets(double* y, double d, std::uint64_t i) {
  for (int p = 0; p < P; ++p) {
    Packet<V> a;
    std::memcpy(&a, y + i + p * V, sizeof a);
    a /= d;
    std::memcpy(y + i + p * V, &a, sizeof a);
  }
}

/// y[i] /= d for i in [0, count): `in_packets` of values, the rest one by one, each by the
/// same division.
template <std::uint64_t W>
[[gnu::always_inline]] inline void divide(double* y, double d, std::uint64_t count) {
  std::uint64_t i = in_packets<W>(
      0, count, [&]<std::uint64_t V, int P>(std::uint64_t from) KERNEL_LAMBDA { divide_packets<V, P>(y, d, from); });
  for (; i < count; ++i) y[i] /= d;
}

/// The block eliminated within itself, its rows from the last: L(r, r) = √pivot, row r of L
/// is row r of H over L(r, r) on its chain, and each row i < r of the block takes
/// H(i, j) −= L(r, i)·L(r, j) for j ≤ i on its chain. false where the rule stopped.
template <std::uint64_t W>
[[gnu::always_inline]] inline bool eliminate_block(const Block& block, std::span<const Run> runs, PivotRule& rule) {
  for (std::uint64_t r = block.b + block.rows; r-- > block.b;) {
    double* const row = block.row(r);
    const std::optional<double> pivot = rule.accept(r, row[r]);
    if (!pivot) return false;
    const double l_rr = std::sqrt(*pivot);
    row[r] = l_rr;
    divide<W>(row + block.b, l_rr, r - block.b);
    for (const Run& run : runs) divide<W>(row + run.lo, l_rr, run.hi - run.lo + 1);
    for (std::uint64_t i = r; i-- > block.b;) subtract_scaled_row<W>(block.row(i), row, row[i], block.b, i + 1, runs);
  }
  return true;
}

/// The weights of a block's rows over a group of chain rows, and their pairs for the baseline.
constexpr std::size_t kWeights = kGroup * std::max(kBlockRows, kShortBlockRows);

template <std::uint64_t W>
[[gnu::always_inline]] inline bool factorize(std::span<double> h, std::span<const std::uint64_t> parents,
                                             PivotRule& rule, std::span<const std::uint64_t> lows,
                                             std::span<Run> run_storage) {
  const std::uint64_t n = parents.size();
  std::array<double, kWeights> weights{};
  std::array<Packet<kPair>, W == kPair ? kWeights : 1> pairs{};
  for (std::uint64_t t = n; t-- > 0;) {
    // Rows [b, t] of t's run; the chain below b is b's depth, at most b rows.
    const std::uint64_t rows = t >= kChainInCache + kBlockRows ? kBlockRows : kShortBlockRows;
    std::uint64_t b = t;
    while (t - b + 1 < rows && hangs_from_previous(parents, b)) --b;
    const Block block{h.data(), n, b, t - b + 1};
    const std::span<const Run> runs = chain_runs(parents, lows, parents[b], run_storage);
    if (!eliminate_block<W>(block, runs, rule)) return false;
    update_chain<W>(block, runs, weights.data(), pairs.data());
    t = b;
  }
  return true;
}

bool factorize_baseline(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule,
                        std::span<const std::uint64_t> lows, std::span<Run> runs) {
  return factorize<kPair>(h, parents, rule, lows, runs);
}

TARVEN_TARGET_AVX2 bool factorize_wide(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule,
                                       std::span<const std::uint64_t> lows, std::span<Run> runs) {
  return factorize<kNarrow>(h, parents, rule, lows, runs);
}

TARVEN_TARGET_AVX512 bool factorize_widest(std::span<double> h, std::span<const std::uint64_t> parents,
                                           PivotRule& rule, std::span<const std::uint64_t> lows,
                                           std::span<Run> runs) {
  return factorize<kWidest>(h, parents, rule, lows, runs);
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void invert(const double* factor, std::span<const std::uint64_t> parents, double* inverse,
                                          double* x, double* xt) {
  const std::uint64_t n = parents.size();
  // Row j of X from L·X = 1: X(j, j) = 1/L(j, j) and, for i < j,
  //   X(j, i) = −(Σ_l L(j, l)·X(l, i))/L(j, j)   over the ancestors l of j, nearest first,
  // each term a row l of X (zero past its diagonal) scaled and added over [0, l].
  for (std::uint64_t j = 0; j < n; ++j) {
    double* const row = x + j * n;
    std::fill(row, row + j, 0.0);
    for (std::uint64_t l = parents[j]; l != NO_PARENT; l = parents[l]) {
      add_scaled<W>(row, x + l * n, factor[j * n + l], l + 1);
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
    add_scaled<W>(row + b, xt + b * n + b, x[b * n + b], n - b);
    for (std::uint64_t l = parents[b]; l != NO_PARENT; l = parents[l]) {
      add_scaled<W>(row + b, xt + l * n + b, x[b * n + l], n - b);
    }
  }
}

void inverse_baseline(const double* factor, std::span<const std::uint64_t> parents, double* target, double* x,
                      double* xt) {
  invert<kPair>(factor, parents, target, x, xt);
}

TARVEN_TARGET_AVX2 void inverse_wide(const double* factor, std::span<const std::uint64_t> parents, double* target,
                                     double* x, double* xt) {
  invert<kNarrow>(factor, parents, target, x, xt);
}

TARVEN_TARGET_AVX512 void inverse_widest(const double* factor, std::span<const std::uint64_t> parents,
                                         double* target, double* x, double* xt) {
  invert<kWidest>(factor, parents, target, x, xt);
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
  if (tarven_utils::has_widest_vectors()) {
    inverse_widest(l.data(), parents, inverse.data(), x, xt);
  } else if (tarven_utils::has_wide_vectors()) {
    inverse_wide(l.data(), parents, inverse.data(), x, xt);
  } else {
    inverse_baseline(l.data(), parents, inverse.data(), x, xt);
  }
}

void tree_run_lows(std::span<const std::uint64_t> parents, std::vector<std::uint64_t>& lows) {
  lows.resize(parents.size());
  std::uint64_t lo = 0;
  for (std::uint64_t k = 0; k < parents.size(); ++k) {
    if (!hangs_from_previous(parents, k)) lo = k;
    lows[k] = lo;
  }
}

bool factorize_tree_ltl_in_double(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule) {
  std::vector<std::uint64_t> lows;
  tree_run_lows(parents, lows);
  std::vector<Run> runs(parents.size());
  return factorize_tree_ltl_in_double(h, parents, rule, lows, runs);
}

bool factorize_tree_ltl_in_double(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule,
                                  std::span<const std::uint64_t> lows, std::span<TreeRun> runs) {
  check_tree(h, parents);
  if (lows.size() != parents.size() || runs.size() < parents.size()) {
    tarven_utils::fault("tree factorisation needs a run start and room for a run a row");
  }
  if (tarven_utils::has_widest_vectors()) return factorize_widest(h, parents, rule, lows, runs);
  return tarven_utils::has_wide_vectors() ? factorize_wide(h, parents, rule, lows, runs)
                                          : factorize_baseline(h, parents, rule, lows, runs);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
