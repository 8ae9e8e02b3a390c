#include "pipeline/inertia_force/inertia_tree_factor.hpp"

#include <algorithm>
#include <utility>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "pipeline/inertia_force/double_rows_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"
#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;

/// Every positive pivot as it is; the first other one (zero, negative, NaN) ends the factorisation.
class PositivePivots final : public algorithm::impulse_method::solver::common::PivotRule {
public:
  std::optional<double> accept(std::uint64_t, double pivot) override {
    if (pivot > 0.0) return pivot;
    return std::nullopt;
  }
};

/// Rows [first, end) of y: y_r − l·x_r where x is given, else y_r/pivot, in packets of W,
/// then of four and two where W is wider, then one by one: per row the one operation either
/// way.
template <std::uint64_t W, bool kDivide>
[[gnu::always_inline]] inline std::uint64_t run_in_packets(double* y, const double* x, double factor,
                                                           std::uint64_t first, std::uint64_t end) {
  std::uint64_t r = first;
  for (; r + W <= end; r += W) {
    double_rows::Packet<W> yr;
    double_rows::load<W>(yr, y + r);
    if constexpr (kDivide) {
      yr /= factor;
    } else {
      double_rows::Packet<W> xr;
      double_rows::load<W>(xr, x + r);
      yr -= factor * xr;
    }
    double_rows::store<W>(y + r, yr);
  }
  return r;
}

template <std::uint64_t W, bool kDivide>
[[gnu::always_inline]] inline void update_run(double* y, const double* x, double factor, std::uint64_t first,
                                              std::uint64_t end) {
  std::uint64_t r = run_in_packets<W, kDivide>(y, x, factor, first, end);
  if constexpr (W > 4) r = run_in_packets<4, kDivide>(y, x, factor, r, end);
  if constexpr (W > 2) r = run_in_packets<2, kDivide>(y, x, factor, r, end);
  for (; r < end; ++r) {
    if constexpr (kDivide) {
      y[r] /= factor;
    } else {
      y[r] -= factor * x[r];
    }
  }
}

/// The factor's arrays as `solve_on_the_right` reads them, and X's n columns of n rows.
struct TreeSolveInputs {
  double* x;
  std::uint64_t n;
  const double* factor;
  const std::uint64_t* parents;
  const std::pair<std::uint64_t, std::uint64_t>* runs;
  const std::uint64_t* run_offsets;
};

template <std::uint64_t W>
[[gnu::always_inline]] inline void solve_right_in_packets(const TreeSolveInputs& in) {
  for (std::uint64_t k = in.n; k-- > 0;) {
    double* const column = in.x + k * in.n;
    const auto* const first = in.runs + in.run_offsets[k];
    const auto* const last = in.runs + in.run_offsets[k + 1];
    const double pivot = in.factor[k * in.n + k];
    for (const auto* run = first; run != last; ++run) {
      update_run<W, true>(column, nullptr, pivot, run->first, run->second);
    }
    for (std::uint64_t i = in.parents[k]; i != NO_PARENT; i = in.parents[i]) {
      const double l = in.factor[k * in.n + i];
      for (const auto* run = first; run != last; ++run) {
        update_run<W, false>(in.x + i * in.n, column, l, run->first, run->second);
      }
    }
  }
}

void solve_right_baseline(const TreeSolveInputs& in) { solve_right_in_packets<2>(in); }
TARVEN_TARGET_AVX2 void solve_right_wide(const TreeSolveInputs& in) { solve_right_in_packets<4>(in); }
TARVEN_TARGET_AVX512 void solve_right_widest(const TreeSolveInputs& in) { solve_right_in_packets<8>(in); }

}  // namespace

bool InertiaTreeFactor::factorize(const Eigen::Ref<const Eigen::MatrixXd>& mass_matrix,
                                  std::span<const std::uint64_t> parents) {
  // M is symmetric, so its column-major entries read row by row are M itself.
  const auto n = static_cast<std::uint64_t>(mass_matrix.rows());
  factor_.resize(n * n);
  for (std::uint64_t c = 0; c < n; ++c) {
    std::copy_n(mass_matrix.col(static_cast<Eigen::Index>(c)).data(), n,
                factor_.begin() + static_cast<std::ptrdiff_t>(c * n));
  }
  algorithm::impulse_method::solver::common::tree_run_lows(parents, run_lows_);
  tree_runs_.resize(n);
  PositivePivots rule;
  if (!algorithm::impulse_method::solver::common::factorize_tree_ltl_in_double(factor_, parents, rule, run_lows_,
                                                                             tree_runs_)) {
    return false;
  }
  parents_.assign(parents.begin(), parents.end());
  index_row_runs();
  return true;
}

void InertiaTreeFactor::index_row_runs() {
  const std::uint64_t n = parents_.size();
  subtree_ends_.resize(n);
  for (std::uint64_t k = 0; k < n; ++k) subtree_ends_[k] = k + 1;
  for (std::uint64_t k = n; k-- > 0;) {
    if (parents_[k] != NO_PARENT) subtree_ends_[parents_[k]] = std::max(subtree_ends_[parents_[k]], subtree_ends_[k]);
  }
  // From [k, end_k) up the chain: an ancestor right below a run's first row extends it.
  row_runs_.clear();
  run_offsets_.resize(n + 1);
  for (std::uint64_t k = 0; k < n; ++k) {
    run_offsets_[k] = row_runs_.size();
    std::uint64_t first = k, end = subtree_ends_[k];
    for (std::uint64_t r = parents_[k]; r != NO_PARENT; r = parents_[r]) {
      if (r + 1 == first) {
        first = r;
        continue;
      }
      row_runs_.emplace_back(first, end);
      first = r;
      end = r + 1;
    }
    row_runs_.emplace_back(first, end);
  }
  run_offsets_[n] = row_runs_.size();
}

void InertiaTreeFactor::solve_on_the_right(Eigen::MatrixXd& x) const {
  // A·L = X column by column from the last: A(:, k) = X(:, k)/L(k, k), once every descendant
  // d of k has taken its L(d, k)·A(:, d) from X(:, k). Column k is zero off k's chain and
  // subtree, and k's descendants' columns off theirs, which lie inside k's: only those rows,
  // k's runs, are taken, each row by one division or one product and difference.
  const TreeSolveInputs in{x.data(), parents_.size(), factor_.data(), parents_.data(), row_runs_.data(),
                           run_offsets_.data()};
  if (tarven_utils::has_widest_vectors()) {
    solve_right_widest(in);
  } else if (tarven_utils::has_wide_vectors()) {
    solve_right_wide(in);
  } else {
    solve_right_baseline(in);
  }
}

void InertiaTreeFactor::reduce(const Eigen::MatrixXd& d, Reduced& out) const {
  // L⁻ᵀ·D·L⁻¹ = ((D·L⁻¹)ᵀ·L⁻¹)ᵀ: both solves on columns, which lie in memory in order.
  const auto n = static_cast<std::uint64_t>(d.rows());
  out.reduced = d;
  solve_on_the_right(out.reduced);
  out.transposed.resize(d.rows(), d.rows());
  transpose_square(out.reduced.data(), n, out.transposed.data());
  solve_on_the_right(out.transposed);
  transpose_square(out.transposed.data(), n, out.reduced.data());
}

void InertiaTreeFactor::solve_transposed(Eigen::VectorXd& y) const {
  // Lᵀ·y = c from the last row: y_k = c_k/L(k, k) once every descendant d took L(d, k)·y_d.
  for (std::uint64_t k = parents_.size(); k-- > 0;) {
    const double y_k = y[static_cast<Eigen::Index>(k)] /= entry(k, k);
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      y[static_cast<Eigen::Index>(i)] -= entry(k, i) * y_k;
    }
  }
}

void InertiaTreeFactor::times_transposed(const Eigen::VectorXd& x, Eigen::VectorXd& product) const {
  product.setZero(x.size());
  for (std::uint64_t k = 0; k < parents_.size(); ++k) {
    const double x_k = x[static_cast<Eigen::Index>(k)];
    product[static_cast<Eigen::Index>(k)] += entry(k, k) * x_k;
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      product[static_cast<Eigen::Index>(i)] += entry(k, i) * x_k;
    }
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
