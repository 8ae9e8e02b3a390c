#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_cost.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

namespace {

using primal_newton::ConstraintModel;

/// Line search: first trial step, sufficient-decrease factor, step reduction and smallest step.
constexpr float kFirstStep = 1.0f;
constexpr float kSufficientDecrease = 1e-4f;
constexpr float kStepReduction = 0.5f;
constexpr float kSmallestStep = 1e-6f;

float dot(std::span<const float> a, std::span<const float> b) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

bool all_finite(std::span<const float> x) {
  for (const float value : x)
    if (!std::isfinite(value)) return false;
  return true;
}

float largest_magnitude(std::span<const float> d) {
  float largest = 0.0f;
  for (const float value : d) largest = tarven_utils::fmax(largest, std::fabs(value));
  return largest;
}

void subtract_row_force(std::span<float> g, const algebra_sparse::csv::CsVecView<float>& row, float f) {
  for (std::uint64_t a = 0; a < row.nnz(); ++a) tarven_utils::at_checked(g, row.indices[a]) -= f * row.values[a];
}

/// ½·(v − v_free)ᵀ·M·(v − v_free), leaving v − v_free in the workspace's
/// `trial_minus_reference` and M·(v − v_free) in `mass_times`.
float gauss_part(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                 std::span<float> mass_times) {
  const std::uint64_t n = w.pattern.dimension;
  check_same_len(v_free.size(), n);
  check_same_len(velocity.size(), n);
  for (std::uint64_t i = 0; i < n; ++i) w.trial_minus_reference[i] = velocity[i] - v_free[i];
  multiply_effective_mass(w.effective_mass, w.trial_minus_reference, mass_times);
  return 0.5f * dot(w.trial_minus_reference, mass_times);
}

/// L(r, c) in the elimination numbering.
float& l_at(SparseWorkspace& w, std::uint64_t r, std::uint64_t c) {
  return w.l_values[r == c ? w.pattern.l_diagonal_slot[r] : w.pattern.l_slot(r, c)];
}

bool factorise(SparseWorkspace& w) {
  const SparsePattern& p = w.pattern;
  const std::uint64_t n = p.dimension;
  std::copy(w.h_values.begin(), w.h_values.end(), w.h_values_at_factor.begin());
  std::fill(w.l_values.begin(), w.l_values.end(), 0.0f);
  for (std::size_t slot = 0; slot < w.h_values.size(); ++slot)
    l_at(w, std::max(p.iperm[p.h_entry_rows[slot]], p.iperm[p.h_entry_cols[slot]]),
         std::min(p.iperm[p.h_entry_rows[slot]], p.iperm[p.h_entry_cols[slot]])) = w.h_values[slot];
  for (std::uint64_t i = 0; i < n; ++i) {
    // Left-looking: column i less the contributions of every earlier column k with L(i, k) ≠ 0.
    for (std::size_t e = 0; e < p.l_row_columns[i].size(); ++e) {
      const std::uint64_t k = p.l_row_columns[i][e];
      const float P = w.l_values[p.l_row_slots[i][e]];
      const auto& rows = p.l_column_rows[k];
      const auto& slots = p.l_column_slots[k];
      for (auto it = std::lower_bound(rows.begin(), rows.end(), i); it != rows.end(); ++it) {
        const float Ltk = w.l_values[slots[static_cast<std::size_t>(it - rows.begin())]];
        l_at(w, *it, i) -= P * Ltk;
      }
    }
    float& pivot = w.l_values[p.l_diagonal_slot[i]];
    if (!(pivot > 0.0f) || !std::isfinite(pivot)) {
      w.factor_valid = false;
      return false;
    }
    pivot = std::sqrt(pivot);
    for (const std::uint64_t slot : p.l_column_slots[i]) w.l_values[slot] /= pivot;
  }
  w.factor_valid = true;
  return true;
}

}  // namespace

void multiply_effective_mass(const EffectiveMassSnapshot& mass, std::span<const float> x, std::span<float> y) {
  check_same_len(x.size(), y.size());
  for (std::uint64_t k = 0; k < mass.num_blocks(); ++k) {
    const std::uint64_t start = mass.block_starts[k];
    const std::uint64_t size = mass.block_sizes[k];
    check_len_at_least(y.size(), start + size);
    for (std::uint64_t r = 0; r < size; ++r) {
      float sum = 0.0f;
      for (std::uint64_t c = 0; c < size; ++c) sum += mass.at(k, r, c) * x[start + c];
      y[start + r] = sum;
    }
  }
}

void build_sparse_pattern(SparseWorkspace& w, const constraint::EqualityConstraintsView& eq,
                          const constraint::UnilateralConstraintsView& uni) {
  SparsePattern& p = w.pattern;
  for (auto& list : p.adjacency) list.clear();
  const EffectiveMassSnapshot& m = w.effective_mass;
  for (std::uint64_t k = 0; k < m.num_blocks(); ++k) {
    const std::uint64_t start = m.block_starts[k];
    for (std::uint64_t c = 0; c < m.block_sizes[k]; ++c) {
      for (std::uint64_t r = c + 1; r < m.block_sizes[k]; ++r) {
        if (m.at(k, r, c) == 0.0f) continue;
        p.adjacency[start + r].push_back(start + c);
        p.adjacency[start + c].push_back(start + r);
      }
    }
  }
  for (std::uint64_t i = 0; i < eq.num_rows(); ++i) SparsePattern::mark_clique(p.adjacency, eq.J_eq.row(i).indices);
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i) SparsePattern::mark_clique(p.adjacency, uni.J_uni.row(i).indices);
  for (auto& list : p.adjacency) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

void add_sparse_rank_one(SparseWorkspace& w, const algebra_sparse::csv::CsVecView<float>& row, float weight) {
  if (weight == 0.0f) return;
  for (std::uint64_t a = 0; a < row.nnz(); ++a)
    for (std::uint64_t b = a; b < row.nnz(); ++b)
      w.h_values[w.pattern.h_slot(row.indices[b], row.indices[a])] += row.values[a] * (weight * row.values[b]);
}

float evaluate_sparse_full(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                           const constraint::EqualityConstraintsView& eq,
                           const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model) {
  float cost = gauss_part(w, v_free, velocity, w.gradient);

  std::fill(w.h_values.begin(), w.h_values.end(), 0.0f);
  const EffectiveMassSnapshot& m = w.effective_mass;
  for (std::uint64_t k = 0; k < m.num_blocks(); ++k) {
    const std::uint64_t start = m.block_starts[k];
    for (std::uint64_t c = 0; c < m.block_sizes[k]; ++c) {
      for (std::uint64_t r = c; r < m.block_sizes[k]; ++r) {
        const float value = m.at(k, r, c);
        if (r == c || value != 0.0f) w.h_values[w.pattern.h_slot(start + r, start + c)] = value;
      }
    }
  }
  std::fill(w.eq_forces.begin(), w.eq_forces.end(), 0.0f);
  std::fill(w.uni_forces.begin(), w.uni_forces.end(), 0.0f);

  for (std::uint64_t k = 0; k < eq.num_rows(); ++k) {
    const auto row = eq.J_eq.row(k);
    const float D = model.eq_weights[k];
    const primal_newton::RowEvaluation e = primal_newton::equality_row(row.dot(velocity) + eq.eq_position_error[k], D);
    w.eq_forces[k] = e.force;
    subtract_row_force(w.gradient, row, e.force);
    cost += e.cost;
    add_sparse_rank_one(w, row, D);
  }
  for (std::uint64_t r = 0; r < uni.num_rows(); ++r) {
    const auto row = uni.J_uni.row(r);
    const primal_newton::RowEvaluation e = model.uni_row(r, row.dot(velocity) + model.uni_references[r]);
    w.uni_forces[r] = e.force;
    subtract_row_force(w.gradient, row, e.force);
    cost += e.cost;
    add_sparse_rank_one(w, row, e.curvature);
  }
  return cost;
}

float evaluate_sparse_cost(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                           const constraint::EqualityConstraintsView& eq,
                           const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model) {
  return gauss_part(w, v_free, velocity, w.permuted) +
         primal_newton::evaluate_constraint_cost(velocity, eq, uni, model);
}

bool solve_sparse_cholesky(SparseWorkspace& w) {
  const bool reuse = w.factor_valid && w.h_values == w.h_values_at_factor;
  if (!reuse && !factorise(w)) return false;
  const SparsePattern& p = w.pattern;
  const std::uint64_t n = p.dimension;
  for (std::uint64_t j = 0; j < n; ++j) w.permuted[j] = w.step[p.perm[j]];
  for (std::uint64_t j = 0; j < n; ++j) {
    w.permuted[j] /= w.l_values[p.l_diagonal_slot[j]];
    for (std::size_t e = 0; e < p.l_column_rows[j].size(); ++e)
      w.permuted[p.l_column_rows[j][e]] -= w.permuted[j] * w.l_values[p.l_column_slots[j][e]];
  }
  for (std::uint64_t j = n; j-- > 0;) {
    w.permuted[j] /= w.l_values[p.l_diagonal_slot[j]];
    for (std::size_t e = 0; e < p.l_row_columns[j].size(); ++e)
      w.permuted[p.l_row_columns[j][e]] -= w.permuted[j] * w.l_values[p.l_row_slots[j][e]];
  }
  for (std::uint64_t j = 0; j < n; ++j) w.step[p.perm[j]] = w.permuted[j];
  return all_finite(w.step);
}

SparseWorkspace& prepare_sparse_system(SparseWorkspacePool& pool, std::uint64_t n,
                                       const constraint::EqualityConstraintsView& eq,
                                       const constraint::UnilateralConstraintsView& uni) {
  SparseWorkspace& w = pool.workspace(n, eq.num_rows(), uni.num_rows());
  build_sparse_pattern(w, eq, uni);
  analyse_sparse_pattern(w.pattern);
  w.h_values.resize(w.pattern.h_entry_rows.size(), 0.0f);
  w.h_values_at_factor.resize(w.pattern.h_entry_rows.size(), 0.0f);
  w.l_values.resize(w.pattern.l_slots.size(), 0.0f);
  w.factor_valid = false;
  return w;
}

SparseSolveResult solve_primal_system_sparse(SparseWorkspace& w, std::span<const float> v_free,
                                             std::span<const float> v_start,
                                             const constraint::EqualityConstraintsView& eq,
                                             const constraint::UnilateralConstraintsView& uni,
                                             const ConstraintModel& model, std::uint64_t max_iterations,
                                             float tolerance) {
  const std::uint64_t n = v_free.size();
  check_same_len(v_start.size(), n);
  SparseSolveResult out;
  out.velocity.assign(v_start.begin(), v_start.end());
  out.residual = std::numeric_limits<float>::infinity();
  const auto newton_step = [&](float& cost) {
    cost = evaluate_sparse_full(w, v_free, out.velocity, eq, uni, model);
    if (!std::isfinite(cost) || !all_finite(w.gradient)) return false;
    for (std::uint64_t i = 0; i < n; ++i) w.step[i] = -w.gradient[i];
    return solve_sparse_cholesky(w);
  };
  bool decided = false;
  for (std::uint64_t it = 0; it < max_iterations; ++it) {
    out.iterations = it;
    float cost = 0.0f;
    if (!newton_step(cost)) break;
    out.residual = largest_magnitude(w.step);
    if (out.residual < tolerance) {
      out.converged = true;
      decided = true;
      break;
    }
    const float slope = dot(w.gradient, w.step);
    if (!(std::isfinite(slope) && slope < 0.0f)) break;
    float alpha = kFirstStep;
    bool accepted = false;
    while (alpha >= kSmallestStep) {
      for (std::uint64_t i = 0; i < n; ++i) w.trial_v[i] = out.velocity[i] + alpha * w.step[i];
      const float trial = evaluate_sparse_cost(w, v_free, w.trial_v, eq, uni, model);
      if (std::isfinite(trial) && trial <= cost + kSufficientDecrease * alpha * slope) {
        accepted = true;
        break;
      }
      alpha *= kStepReduction;
    }
    if (!accepted) break;
    std::copy(w.trial_v.begin(), w.trial_v.end(), out.velocity.begin());
    if (it + 1 == max_iterations) out.iterations = max_iterations;
  }
  if (!decided) {
    // Every exit but convergence, a limit of 0 included: one more step decides.
    float cost = 0.0f;
    if (newton_step(cost)) {
      out.residual = largest_magnitude(w.step);
      out.converged = out.residual < tolerance;
    } else {
      out.converged = false;
    }
  }
  return out;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
