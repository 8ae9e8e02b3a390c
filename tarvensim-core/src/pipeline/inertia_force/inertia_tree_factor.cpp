#include "pipeline/inertia_force/inertia_tree_factor.hpp"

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
    : factor_(std::move(factor)), parents_(parents.begin(), parents.end()) {}

void InertiaTreeFactor::solve_on_the_right(Eigen::MatrixXd& x) const {
  // A·L = X column by column from the last: A(:, k) = X(:, k)/L(k, k), once every descendant
  // of k has taken its L(d, k)·A(:, d) from X(:, k).
  for (std::uint64_t k = parents_.size(); k-- > 0;) {
    const auto column = static_cast<Eigen::Index>(k);
    x.col(column) /= entry(k, k);
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      x.col(static_cast<Eigen::Index>(i)) -= entry(k, i) * x.col(column);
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
  // (L⁻ᵀ·c)ᵀ = cᵀ·L⁻¹.
  Eigen::MatrixXd row = c.transpose();
  solve_on_the_right(row);
  return row.transpose();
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
