#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// Solves after which an eigenvector that has not settled is given up (LAPACK's dstein
/// stops at five).
constexpr int kMostSolves = 6;

/// Eigenvalues closer than this fraction of ‖T‖ share a cluster (as dstein's).
constexpr double kClusterGap = 1e-3;

/// A back substitution's partial solution larger than this is scaled down, which keeps the
/// direction: with pivots of ε·‖T‖ each step may grow it some 10¹⁶ times.
constexpr double kRescaleAbove = 1e100;

/// Two doubles, one SSE2 or NEON register: one value for each of two shifts.
using ShiftPair = double __attribute__((vector_size(16)));
/// Lane masks of a comparison of two `ShiftPair`s: all bits set where it holds.
using PairMask = std::int64_t __attribute__((vector_size(16)));

/// The shifts whose vectors are iterated together, two to a register: one value for each.
constexpr std::size_t kPairs = 2;
constexpr Eigen::Index kLanes = 2 * kPairs;
using Lanes = std::array<ShiftPair, kPairs>;
using LaneMasks = std::array<PairMask, kPairs>;

ShiftPair magnitude(ShiftPair v) {
  return __builtin_bit_cast(ShiftPair, __builtin_bit_cast(PairMask, v) & std::numeric_limits<std::int64_t>::max());
}

/// `mask ? when : otherwise` lane by lane, as bit operations on an all-ones or zero mask. GCC
/// turns a vector `?:` on a mask read from memory into a branch a lane, and those follow the
/// data's row swaps, mispredicted.
ShiftPair blend(PairMask mask, ShiftPair when, ShiftPair otherwise) {
  return __builtin_bit_cast(ShiftPair, (mask & __builtin_bit_cast(PairMask, when)) |
                                           (~mask & __builtin_bit_cast(PairMask, otherwise)));
}

/// |to| with the sign of `sign`, lane by lane.
ShiftPair with_sign_of(double to, ShiftPair sign) {
  const PairMask sign_bits = __builtin_bit_cast(PairMask, sign) & std::numeric_limits<std::int64_t>::min();
  return __builtin_bit_cast(ShiftPair, sign_bits | __builtin_bit_cast(std::int64_t, std::abs(to)));
}

/// T − σ_l·1 = P_l·L_l·U_l for four shifts σ_l at once, one in each lane, by Gaussian
/// elimination with partial pivoting: U has two superdiagonals, L one multiplier a column. A
/// pivot smaller than `smallest_pivot` (ε·‖T‖) is raised to it, a perturbation of T at
/// rounding that keeps (T − σ·1)⁻¹ finite where σ is an eigenvalue. Elimination and
/// substitution are chains, each step waiting on the last through a division or a multiply
/// and add; the lanes' chains run side by side, each lane's arithmetic that of its shift
/// alone. The row swaps are selects, not branches: which rows swap follows the data, and the
/// mispredicted branches cost more than the arithmetic. One object factorises one T for each
/// group of shifts in turn, in the same storage (a scratch's, kept from call to call).
struct FactorRows {
  std::vector<Lanes> inverse_pivot, first, second, negated_multiplier, carried_factor;
  std::vector<LaneMasks> swapped;

  void resize(std::size_t n) {
    for (std::vector<Lanes>* rows : {&inverse_pivot, &first, &second, &negated_multiplier, &carried_factor}) {
      rows->resize(n);
    }
    swapped.resize(n);
  }
};

class ShiftedTridiagonalFactors {
 public:
  ShiftedTridiagonalFactors(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                            const Eigen::Ref<const Eigen::VectorXd>& off_diagonal, double smallest_pivot,
                            FactorRows& rows)
      : diagonal_(diagonal),
        off_diagonal_(off_diagonal),
        smallest_pivot_(smallest_pivot),
        inverse_pivot_(rows.inverse_pivot),
        first_(rows.first),
        second_(rows.second),
        negated_multiplier_(rows.negated_multiplier),
        carried_factor_(rows.carried_factor),
        swapped_(rows.swapped) {
    rows.resize(static_cast<std::size_t>(diagonal.size()));
  }

  void factorise(const Lanes& shift) {
    const Eigen::Index n = diagonal_.size();
    const ShiftPair zero{};
    Lanes pivot, first;
    for (std::size_t h = 0; h < kPairs; ++h) {
      pivot[h] = diagonal_[0] - shift[h];
      first[h] = zero + (n > 1 ? off_diagonal_[0] : 0.0);
    }
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
      // Row i holds (pivot, first) in columns i, i + 1; row i + 1 is still T's own:
      // (e_i, d_{i+1} − σ, e_{i+1}). The larger of the two in column i is the pivot row.
      const ShiftPair below = zero + off_diagonal_[i];
      const ShiftPair next_off = zero + (i + 2 < n ? off_diagonal_[i + 1] : 0.0);
      const ShiftPair raised_below = raised(below);
      const auto row = static_cast<std::size_t>(i);
      for (std::size_t h = 0; h < kPairs; ++h) {
        const ShiftPair next_diagonal = diagonal_[i + 1] - shift[h];
        const PairMask swap = magnitude(pivot[h]) < magnitude(below);
        // Either row raised before the choice (the lower one's off the chain), so that the
        // chain through the pivot holds one comparison and select before the division.
        const ShiftPair top = swap ? raised_below : raised(pivot[h]), top_first = swap ? next_diagonal : first[h];
        const ShiftPair top_second = swap ? next_off : zero;
        const ShiftPair low = swap ? pivot[h] : below, low_first = swap ? first[h] : next_diagonal;
        const ShiftPair low_second = swap ? zero : next_off;
        const ShiftPair m = low / top;
        inverse_pivot_[row][h] = 1.0 / top;
        first_[row][h] = top_first;
        second_[row][h] = top_second;
        negated_multiplier_[row][h] = -m;
        carried_factor_[row][h] = blend(swap, zero + 1.0, -m);
        swapped_[row][h] = swap;
        pivot[h] = low_first - m * top_first;
        first[h] = low_second - m * top_second;
      }
    }
    Lanes& last = inverse_pivot_[static_cast<std::size_t>(n - 1)];
    for (std::size_t h = 0; h < kPairs; ++h) last[h] = 1.0 / raised(pivot[h]);
  }

  /// x_l ← (T − σ_l·1)⁻¹·x_l in each lane l, up to a positive factor; returns the lanes scaled
  /// down (their growth then passed 10¹⁰⁰) as bits 1 << l. The entry each row's step depends
  /// on is carried in a register rather than read back from x, which would add a store's
  /// forwarding to every step of the chain.
  unsigned solve_in_place(std::vector<Lanes>& x) const {
    const std::size_t n = x.size();
    Lanes carried = x[0];
    for (std::size_t i = 0; i + 1 < n; ++i) {
      for (std::size_t h = 0; h < kPairs; ++h) {
        const ShiftPair next = x[i + 1][h];
        const PairMask swap = swapped_[i][h];
        x[i][h] = blend(swap, next, carried[h]);
        // lower − m·upper as α·carried + β: a swap's carried − m·next with α = 1, β = −m·next,
        // otherwise next − m·carried with α = −m, β = next; the same roundings, and the chain
        // through `carried` one product and one sum, the swap's select off it.
        carried[h] = carried_factor_[i][h] * carried[h] + blend(swap, negated_multiplier_[i][h] * next, next);
      }
    }
    Lanes after, after_next;
    for (std::size_t h = 0; h < kPairs; ++h) {
      after[h] = x[n - 1][h] = carried[h] * inverse_pivot_[n - 1][h];
      after_next[h] = ShiftPair{};
    }
    unsigned rescaled = 0;
    for (std::size_t i = n - 1; i-- > 0;) {
      PairMask large{};
      for (std::size_t h = 0; h < kPairs; ++h) {
        // x_i = (b_i − u2_i·x_{i+2} − u1_i·x_{i+1}) / u0_i, the older x_{i+2} first.
        after_next[h] = std::exchange(
            after[h], ((x[i][h] - second_[i][h] * after_next[h]) - first_[i][h] * after[h]) * inverse_pivot_[i][h]);
        x[i][h] = after[h];
        large |= magnitude(after[h]) > kRescaleAbove;
      }
      if ((large[0] | large[1]) != 0) rescaled |= rescale(x, i, after, after_next);
    }
    return rescaled;
  }

 private:
  ShiftPair raised(ShiftPair pivot) const {
    return magnitude(pivot) < smallest_pivot_ ? with_sign_of(smallest_pivot_, pivot) : pivot;
  }

  /// Divides each lane of x whose entry i passed 10¹⁰⁰ by that entry's magnitude, and reloads
  /// the substitution's carried entries i and i + 1; returns those lanes as bits 1 << l.
  static unsigned rescale(std::vector<Lanes>& x, std::size_t i, Lanes& after, Lanes& after_next) {
    unsigned lanes = 0;
    for (std::size_t h = 0; h < kPairs; ++h) {
      const PairMask large = magnitude(after[h]) > kRescaleAbove;
      // A lane that is not scaled is divided by 1, which leaves it as it was.
      const ShiftPair divisor = large ? magnitude(after[h]) : ShiftPair{} + 1.0;
      for (Lanes& entry : x) entry[h] /= divisor;
      after[h] = x[i][h];
      after_next[h] = x[i + 1][h];
      for (std::size_t l = 0; l < 2; ++l) lanes |= large[l] != 0 ? 1u << (2 * h + l) : 0u;
    }
    return lanes;
  }

  Eigen::Ref<const Eigen::VectorXd> diagonal_, off_diagonal_;
  double smallest_pivot_;
  std::vector<Lanes>& inverse_pivot_, &first_, &second_, &negated_multiplier_, &carried_factor_;
  std::vector<LaneMasks>& swapped_;
};

/// Lane l of the group: the l % 2 value of pair l / 2.
double& lane(Lanes& values, Eigen::Index l) {
  return values[static_cast<std::size_t>(l / 2)][static_cast<int>(l % 2)];
}

/// Removes from x its components along `basis`'s orthonormal columns, a second time where
/// the first pass cancelled most of x (Kahan–Parlett: twice is enough).
void orthogonalize_against(Eigen::Ref<Eigen::VectorXd> x, const Eigen::Ref<const Eigen::MatrixXd>& basis) {
  for (int pass = 0; pass < 2; ++pass) {
    const double before = x.norm();
    for (Eigen::Index k = 0; k < basis.cols(); ++k) x -= basis.col(k).dot(x) * basis.col(k);
    if (x.norm() >= 0.7 * before) return;
  }
}

/// A start with a component along every eigenvector, the same on every run: x / ‖x‖.
void pseudo_random_start(Eigen::Ref<Eigen::VectorXd> x) {
  std::minstd_rand random;
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    x[i] = 2.0 * static_cast<double>(random()) / static_cast<double>(std::minstd_rand::max()) - 1.0;
  }
  const double squared = x.squaredNorm();
  if (squared > 0.0) x /= std::sqrt(squared);
}

/// ‖T‖∞ of the symmetric tridiagonal matrix: the largest (|d_i| + |e_i|) + |e_{i−1}|.
double infinity_norm(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                     const Eigen::Ref<const Eigen::VectorXd>& off_diagonal) {
  double largest = -std::numeric_limits<double>::infinity();
  for (Eigen::Index i = 0; i < diagonal.size(); ++i) {
    double row = std::abs(diagonal[i]);
    if (i < off_diagonal.size()) row += std::abs(off_diagonal[i]);
    if (i > 0) row += std::abs(off_diagonal[i - 1]);
    largest = std::max(largest, row);
  }
  return largest;
}

/// A cluster of eigenvalues [start, end), each within 10⁻³·‖T‖ of the one before, whose
/// vectors before `next` are found.
struct Cluster {
  Eigen::Index start, next, end;
  /// The shift of the vector before `next`.
  double last_shift = 0.0;
};

void find_clusters(const Eigen::Ref<const Eigen::VectorXd>& eigenvalues, double norm, std::vector<Cluster>& found) {
  found.clear();
  for (Eigen::Index j = 0; j < eigenvalues.size(); ++j) {
    const bool joins = j > 0 && !(eigenvalues[j] - eigenvalues[j - 1] > kClusterGap * norm);
    if (joins) {
      found.back().end = j + 1;
    } else {
      found.push_back({j, j, j + 1});
    }
  }
}

/// One lane's vector: its iterate (the first `size` entries of `storage`, kept from call to
/// call) and the solves since it settled.
struct LaneIterate {
  std::vector<double> storage;
  Eigen::Index size = 0;
  int settled_solves = 0;

  Eigen::Map<Eigen::VectorXd> x() { return {storage.data(), size}; }
  Eigen::Map<const Eigen::VectorXd> x() const { return {storage.data(), size}; }

  void restart(const Eigen::Ref<const Eigen::VectorXd>& start) {
    size = start.size();
    storage.resize(std::max(storage.size(), static_cast<std::size_t>(size)));
    x() = start;
    settled_solves = 0;
  }
};

/// The iterates' entries into the lanes, row by row.
void interleave(const std::array<LaneIterate, kLanes>& iterates, std::vector<Lanes>& lanes) {
  for (std::size_t r = 0; r < lanes.size(); ++r) {
    for (Eigen::Index l = 0; l < kLanes; ++l) {
      lane(lanes[r], l) = iterates[static_cast<std::size_t>(l)].x()[static_cast<Eigen::Index>(r)];
    }
  }
}

/// Lane l's entries into x.
void take_lane(std::vector<Lanes>& lanes, Eigen::Index l, Eigen::Map<Eigen::VectorXd> x) {
  for (std::size_t r = 0; r < lanes.size(); ++r) x[static_cast<Eigen::Index>(r)] = lane(lanes[r], l);
}

/// The clusters whose next vectors are iterated together, one to a lane, at most `kLanes`:
/// a vector waits only on its own cluster's earlier ones, so the lanes take the next of
/// different clusters, those with the most left first. The rounds then number about the
/// largest cluster's size where it is long, and a quarter of the vectors otherwise.
std::size_t pick_clusters(std::vector<Cluster>& all, std::array<Cluster*, kLanes>& picked) {
  std::size_t count = 0;
  for (Cluster& c : all) {
    if (c.next == c.end) continue;
    // Insertion into the picks, kept by vectors left (most first), then by order.
    std::size_t at = count;
    while (at > 0 && picked[at - 1]->end - picked[at - 1]->next < c.end - c.next) --at;
    if (at == picked.size()) continue;
    for (std::size_t k = std::min(count, picked.size() - 1); k > at; --k) picked[k] = picked[k - 1];
    picked[at] = &c;
    count = std::min(count + 1, picked.size());
  }
  return count;
}

/// The shift for the cluster's next vector: its eigenvalue, or where that lies within 10·ε·|λ|
/// of the shift before (a repeated eigenvalue), that shift plus 10·ε·|λ| (as dstein), so that
/// no two solves of a cluster take the same shift.
double separated_shift(double eigenvalue, const Cluster& cluster) {
  const double separation = 10.0 * kEpsilon * std::abs(eigenvalue);
  if (cluster.next == cluster.start || eigenvalue - cluster.last_shift >= separation) return eigenvalue;
  return cluster.last_shift + separation;
}

}  // namespace

struct InverseIterationScratch::Storage {
  FactorRows factor_rows;
  std::vector<Lanes> lanes;
  std::vector<Cluster> clusters;
  std::vector<double> start;
  std::array<LaneIterate, kLanes> iterates;
};

InverseIterationScratch::InverseIterationScratch() : storage_(std::make_unique<Storage>()) {}
InverseIterationScratch::InverseIterationScratch(InverseIterationScratch&&) noexcept = default;
InverseIterationScratch& InverseIterationScratch::operator=(InverseIterationScratch&&) noexcept = default;
InverseIterationScratch::~InverseIterationScratch() = default;

bool tridiagonal_eigenvectors(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& off_diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& eigenvalues, Eigen::Ref<Eigen::MatrixXd> vectors,
                              InverseIterationScratch& scratch) {
  const Eigen::Index n = diagonal.size();
  const double norm = infinity_norm(diagonal, off_diagonal);
  const double smallest_pivot = std::max(kEpsilon * norm, std::numeric_limits<double>::min());
  // A solve's growth ‖x⁺‖ from a unit x bounds the residual ‖(T − λ·1)·x̂‖ by 1/‖x⁺‖; settled
  // at dstein's n^1.5·ε·‖T‖ or below.
  const double settled_growth = 1.0 / (4.0 * static_cast<double>(n) * std::sqrt(static_cast<double>(n)) * kEpsilon *
                                       std::max(norm, std::numeric_limits<double>::min()));
  InverseIterationScratch::Storage& kept = scratch.storage();
  std::vector<Cluster>& all = kept.clusters;
  find_clusters(eigenvalues, norm, all);
  ShiftedTridiagonalFactors factors(diagonal, off_diagonal, smallest_pivot, kept.factor_rows);
  kept.start.resize(static_cast<std::size_t>(n));
  Eigen::Map<Eigen::VectorXd> start(kept.start.data(), n);
  pseudo_random_start(start);
  std::array<LaneIterate, kLanes>& iterates = kept.iterates;
  std::array<Cluster*, kLanes> picked{};
  std::vector<Lanes>& lanes = kept.lanes;
  lanes.resize(static_cast<std::size_t>(n));
  for (std::size_t group; (group = pick_clusters(all, picked)) > 0;) {
    const auto members = static_cast<Eigen::Index>(group);
    // A lane past the group repeats the group's last shift; its solves are not read.
    Lanes shift;
    for (Eigen::Index l = 0; l < members; ++l) {
      Cluster& cluster = *picked[static_cast<std::size_t>(l)];
      cluster.last_shift = separated_shift(eigenvalues[cluster.next], cluster);
      lane(shift, l) = cluster.last_shift;
    }
    for (Eigen::Index l = 0; l < kLanes; ++l) {
      lane(shift, l) = lane(shift, std::min(l, members - 1));
      iterates[static_cast<std::size_t>(l)].restart(start);
    }
    factors.factorise(shift);
    const auto iterating = [&](Eigen::Index l) { return iterates[static_cast<std::size_t>(l)].settled_solves < 2; };
    for (int solve = 0; solve < kMostSolves; ++solve) {
      bool any = false;
      for (Eigen::Index l = 0; l < members; ++l) any = any || iterating(l);
      if (!any) break;
      interleave(iterates, lanes);
      const unsigned rescaled = factors.solve_in_place(lanes);
      for (Eigen::Index l = 0; l < members; ++l) {
        if (!iterating(l)) continue;
        LaneIterate& iterate = iterates[static_cast<std::size_t>(l)];
        const Cluster& cluster = *picked[static_cast<std::size_t>(l)];
        take_lane(lanes, l, iterate.x());
        orthogonalize_against(iterate.x(), vectors.middleCols(cluster.start, cluster.next - cluster.start));
        const double growth = iterate.x().norm();
        if (!std::isfinite(growth) || growth == 0.0) return false;
        divide_run(iterate.x().data(), static_cast<std::uint64_t>(n), growth, iterate.x().data());
        // The solve after the one that settles takes out what is left of the neighbours.
        const bool settled = (rescaled & (1u << l)) != 0 || growth >= settled_growth || iterate.settled_solves > 0;
        if (settled) ++iterate.settled_solves;
      }
    }
    for (Eigen::Index l = 0; l < members; ++l) {
      if (iterating(l)) return false;
      Cluster& cluster = *picked[static_cast<std::size_t>(l)];
      vectors.col(cluster.next++) = iterates[static_cast<std::size_t>(l)].x();
    }
  }
  return true;
}

}  // namespace tarvensim_core::pipeline::inertia_force
