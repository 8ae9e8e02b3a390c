#include "pipeline/inertia_force/inertia_tree_factor.hpp"

#include <algorithm>
#include <utility>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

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

}  // namespace

std::optional<InertiaTreeFactor> InertiaTreeFactor::of(const Eigen::MatrixXd& mass_matrix,
                                                       std::span<const std::uint64_t> parents) {
  // M is symmetric, so its column-major entries read row by row are M itself.
  std::vector<double> factor(mass_matrix.data(), mass_matrix.data() + mass_matrix.size());
  PositivePivots rule;
  if (!algorithm::impulse_method::solver::common::factorize_tree_ltl_in_double(factor, parents, rule)) {
    return std::nullopt;
  }
  return InertiaTreeFactor(std::move(factor), parents);
}

InertiaTreeFactor::InertiaTreeFactor(std::vector<double> factor, std::span<const std::uint64_t> parents)
    : factor_(std::move(factor)), parents_(parents.begin(), parents.end()), run_offsets_(parents.size() + 1) {
  const std::uint64_t n = parents_.size();
  std::vector<std::uint64_t> subtree_ends(n);
  for (std::uint64_t k = 0; k < n; ++k) subtree_ends[k] = k + 1;
  for (std::uint64_t k = n; k-- > 0;) {
    if (parents_[k] != NO_PARENT) subtree_ends[parents_[k]] = std::max(subtree_ends[parents_[k]], subtree_ends[k]);
  }
  // From [k, end_k) up the chain: an ancestor right below a run's first row extends it.
  for (std::uint64_t k = 0; k < n; ++k) {
    run_offsets_[k] = row_runs_.size();
    std::uint64_t first = k, end = subtree_ends[k];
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
  // k's runs, are taken.
  for (std::uint64_t k = parents_.size(); k-- > 0;) {
    const auto column = static_cast<Eigen::Index>(k);
    const std::span<const std::pair<std::uint64_t, std::uint64_t>> runs(row_runs_.data() + run_offsets_[k],
                                                                        run_offsets_[k + 1] - run_offsets_[k]);
    const auto rows = [&](Eigen::Index c, const std::pair<std::uint64_t, std::uint64_t>& run) {
      return x.col(c).segment(static_cast<Eigen::Index>(run.first), static_cast<Eigen::Index>(run.second - run.first));
    };
    const double pivot = entry(k, k);
    for (const auto& run : runs) rows(column, run) /= pivot;
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      const double l = entry(k, i);
      for (const auto& run : runs) rows(static_cast<Eigen::Index>(i), run) -= l * rows(column, run);
    }
  }
}

Eigen::MatrixXd InertiaTreeFactor::reduced(const Eigen::MatrixXd& d) const {
  // L⁻ᵀ·D·L⁻¹ = ((D·L⁻¹)ᵀ·L⁻¹)ᵀ: both solves on columns, which lie in memory in order.
  Eigen::MatrixXd right = d;
  solve_on_the_right(right);
  Eigen::MatrixXd both = right.transpose();
  solve_on_the_right(both);
  return both.transpose();
}

Eigen::VectorXd InertiaTreeFactor::solve_transposed(const Eigen::VectorXd& c) const {
  // Lᵀ·y = c from the last row: y_k = c_k/L(k, k) once every descendant d took L(d, k)·y_d.
  Eigen::VectorXd y = c;
  for (std::uint64_t k = parents_.size(); k-- > 0;) {
    const double y_k = y[static_cast<Eigen::Index>(k)] /= entry(k, k);
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      y[static_cast<Eigen::Index>(i)] -= entry(k, i) * y_k;
    }
  }
  return y;
}

Eigen::VectorXd InertiaTreeFactor::times_transposed(const Eigen::VectorXd& x) const {
  Eigen::VectorXd product = Eigen::VectorXd::Zero(x.size());
  for (std::uint64_t k = 0; k < parents_.size(); ++k) {
    const double x_k = x[static_cast<Eigen::Index>(k)];
    product[static_cast<Eigen::Index>(k)] += entry(k, k) * x_k;
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      product[static_cast<Eigen::Index>(i)] += entry(k, i) * x_k;
    }
  }
  return product;
}

}  // namespace tarvensim_core::pipeline::inertia_force
