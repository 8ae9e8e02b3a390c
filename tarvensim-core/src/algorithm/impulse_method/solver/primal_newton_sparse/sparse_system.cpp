#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_system.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/span_dot.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_cost.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/converged_step.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

namespace {

using primal_newton::ConstraintModel;

using span_math::dot;

using tarven_utils::all_finite;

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

/// Per-row residuals and steps of the line through the iterate.
struct LineScratch {
  std::vector<float> eq_residuals, eq_steps, uni_residuals, uni_steps;
};

/// The cost along velocity + α·(w.step): the Gauss coefficients from M·d (left in
/// w.trial_v) and every row's t and s.
primal_newton::CostLine cost_line(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                                  const constraint::EqualityConstraintsView& eq,
                                  const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model,
                                  LineScratch& line) {
  multiply_effective_mass(w.effective_mass, w.step, w.trial_v);
  primal_newton::CostLine out;
  for (std::size_t i = 0; i < w.step.size(); ++i) {
    out.a += (velocity[i] - v_free[i]) * w.trial_v[i];
    out.b += w.step[i] * w.trial_v[i];
  }
  line.eq_residuals.resize(eq.num_rows());
  line.eq_steps.resize(eq.num_rows());
  for (std::uint64_t k = 0; k < eq.num_rows(); ++k) {
    const auto row = eq.J_eq.row(k);
    line.eq_residuals[k] = row.dot(velocity) + tarven_utils::at_checked(eq.eq_position_error, k);
    line.eq_steps[k] = row.dot(w.step);
  }
  line.uni_residuals.resize(uni.num_rows());
  line.uni_steps.resize(uni.num_rows());
  for (std::uint64_t r = 0; r < uni.num_rows(); ++r) {
    const auto row = uni.J_uni.row(r);
    line.uni_residuals[r] = row.dot(velocity) + model.uni_references[r];
    line.uni_steps[r] = row.dot(w.step);
  }
  out.eq_residuals = line.eq_residuals;
  out.eq_steps = line.eq_steps;
  out.uni_residuals = line.uni_residuals;
  out.uni_steps = line.uni_steps;
  return out;
}

/// column(t) −= Σₖ L(t, k)·L(i, k) over the supernode run of columns first…last
/// (all with a row i > last at their cursors), for the rows t ≥ i of column last,
/// advancing each column's cursor past row i. Column k's rows are k + 1 … last and
/// then column last's rows, so its value for the e-th row of column last sits
/// last − k places further on: the run's sum is formed over contiguous values
/// (ascending k) in `sum`, then subtracted from the scattered entries.
void subtract_supernode_run(const SparsePattern& p, std::uint64_t first, std::uint64_t last,
                            std::span<const float> l_values, std::span<std::uint64_t> cursor,
                            std::span<float> column, std::span<float> sum) {
  const auto& rows = p.l_column_rows[last];
  const std::size_t at = cursor[last];
  const std::size_t count = rows.size() - at;
  float* out = sum.data();
  std::fill_n(out, count, 0.0f);
  for (std::uint64_t k = first; k <= last; ++k) {
    const float* values = &l_values[p.l_diagonal_slot[k] + 1 + (last - k) + at];
    const float pivot = values[0];
    ++cursor[k];
    for (std::size_t e = 0; e < count; ++e) out[e] += pivot * values[e];
  }
  for (std::size_t e = 0; e < count; ++e) column[rows[at + e]] -= out[e];
}

bool factorise(SparseWorkspace& w) {
  const SparsePattern& p = w.pattern;
  const std::uint64_t n = p.dimension;
  std::copy(w.h_values.begin(), w.h_values.end(), w.h_values_at_factor.begin());
  std::fill(w.l_values.begin(), w.l_values.end(), 0.0f);
  for (std::size_t slot = 0; slot < w.h_values.size(); ++slot) w.l_values[p.h_to_l_slot[slot]] = w.h_values[slot];
  // Column j's entries are contiguous: L(j, j), then its rows below in order.
  // Column i is gathered into a dense accumulator by elimination row; cursor[k] is
  // the position of row i among column k's rows, as row i meets its columns k in
  // ascending i.
  std::vector<float>& column = w.l_column_accumulator;
  std::vector<std::uint64_t>& cursor = w.l_column_cursor;
  std::fill(cursor.begin(), cursor.end(), 0);
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t diagonal = p.l_diagonal_slot[i];
    const auto& below = p.l_column_rows[i];
    column[i] = w.l_values[diagonal];
    for (std::size_t e = 0; e < below.size(); ++e) column[below[e]] = w.l_values[diagonal + 1 + e];
    // Left-looking: column i less L(t, k)·L(i, k) for every earlier column k with
    // L(i, k) ≠ 0 and its rows t ≥ i, which all lie in column i's structure (fill-in).
    // Those columns come in runs of a supernode, which share these rows t: a run is
    // summed over its columns first and subtracted once.
    const auto& columns = p.l_row_columns[i];
    for (std::size_t c = 0; c < columns.size();) {
      const std::uint64_t k = columns[c];
      const std::uint64_t last = std::min(p.supernode_last[k], i - 1);
      subtract_supernode_run(p, k, last, w.l_values, cursor, column, w.l_run_sum);
      c += last - k + 1;
    }
    const float pivot = column[i];
    if (!(pivot > 0.0f) || !std::isfinite(pivot)) {
      w.factor_valid = false;
      return false;
    }
    const float root = std::sqrt(pivot);
    w.l_values[diagonal] = root;
    for (std::size_t e = 0; e < below.size(); ++e) w.l_values[diagonal + 1 + e] = column[below[e]] / root;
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
  for (std::uint64_t k = 0; k < m.num_blocks(); ++k) {
    const std::uint64_t start = m.block_starts[k];
    const bool whole = m.block_sizes[k] <= kWholeBlockDofs;
    for (std::uint64_t d = start; d < start + m.block_sizes[k]; ++d) p.whole_block[d] = whole ? start : d;
  }
  for (std::uint64_t i = 0; i < eq.num_rows(); ++i) SparsePattern::mark_clique(p.adjacency, eq.J_eq.row(i).indices);
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i) SparsePattern::mark_clique(p.adjacency, uni.J_uni.row(i).indices);
  for (auto& list : p.adjacency) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

float evaluate_sparse_full(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                           const constraint::EqualityConstraintsView& eq,
                           const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model) {
  float cost = gauss_part(w, v_free, velocity, w.gradient);

  const HessianSlots& slots = w.hessian_slots;
  std::copy(slots.mass_values.begin(), slots.mass_values.end(), w.h_values.begin());
  std::fill(w.eq_forces.begin(), w.eq_forces.end(), 0.0f);
  std::fill(w.uni_forces.begin(), w.uni_forces.end(), 0.0f);

  for (std::uint64_t k = 0; k < eq.num_rows(); ++k) {
    const auto row = eq.J_eq.row(k);
    const float D = model.eq_weights[k];
    const primal_newton::RowEvaluation e = primal_newton::equality_row(row.dot(velocity) + eq.eq_position_error[k], D);
    w.eq_forces[k] = e.force;
    subtract_row_force(w.gradient, row, e.force);
    cost += e.cost;
    slots.equality.add_rank_one(w.h_values, k, row, D);
  }
  for (std::uint64_t r = 0; r < uni.num_rows(); ++r) {
    const auto row = uni.J_uni.row(r);
    const primal_newton::RowEvaluation e = model.uni_row(r, row.dot(velocity) + model.uni_references[r]);
    w.uni_forces[r] = e.force;
    subtract_row_force(w.gradient, row, e.force);
    cost += e.cost;
    slots.unilateral.add_rank_one(w.h_values, r, row, e.curvature);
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
    const auto& rows = p.l_column_rows[j];
    const float* values = &w.l_values[p.l_diagonal_slot[j] + 1];
    for (std::size_t e = 0; e < rows.size(); ++e) w.permuted[rows[e]] -= w.permuted[j] * values[e];
  }
  // Lᵀ·x = y by columns of L: x_j = (y_j − Σ L(t, j)·x_t) / L(j, j), the terms from the
  // last row t up.
  for (std::uint64_t j = n; j-- > 0;) {
    const auto& rows = p.l_column_rows[j];
    const float* values = &w.l_values[p.l_diagonal_slot[j] + 1];
    float entry = w.permuted[j];
    for (std::size_t e = rows.size(); e-- > 0;) entry -= w.permuted[rows[e]] * values[e];
    w.permuted[j] = entry / w.l_values[p.l_diagonal_slot[j]];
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
  w.hessian_slots.assign(w.pattern, w.effective_mass, eq, uni);
  w.factor_valid = false;
  return w;
}

SparseSolveResult solve_primal_system_sparse(SparseWorkspace& w, std::span<const float> v_free,
                                             std::span<const float> v_start,
                                             const constraint::EqualityConstraintsView& eq,
                                             const constraint::UnilateralConstraintsView& uni,
                                             ConstraintModel& model, std::uint64_t max_iterations,
                                             float tolerance) {
  const std::uint64_t n = v_free.size();
  check_same_len(v_start.size(), n);
  SparseSolveResult out;
  out.velocity.assign(v_start.begin(), v_start.end());
  out.residual = std::numeric_limits<float>::infinity();
  primal_newton::FollowedFrictionBounds friction(model, uni);
  float cost = 0.0f;
  const auto evaluate = [&] { cost = evaluate_sparse_full(w, v_free, out.velocity, eq, uni, model); };
  // d = −H⁻¹·g at the evaluated iterate; false when it cannot be taken.
  const auto solve_step = [&] {
    if (!std::isfinite(cost) || !all_finite(w.gradient)) return false;
    for (std::uint64_t i = 0; i < n; ++i) w.step[i] = -w.gradient[i];
    return solve_sparse_cholesky(w);
  };
  LineScratch line;
  bool decided = false;
  // Whether the workspace already holds the iterate under the present bounds.
  bool evaluated = false;
  std::uint64_t it = 0;
  while (it < max_iterations) {
    out.iterations = it;
    if (!evaluated) {
      evaluate();
      if (friction.follow(w.uni_forces)) evaluate();
    }
    evaluated = false;
    if (!solve_step()) break;
    out.residual = largest_magnitude(w.step);
    if (out.residual < tolerance) {
      if (!friction.settle(w.uni_forces)) {
        primal_newton::row_forces_after_step(cost_line(w, v_free, out.velocity, eq, uni, model, line), model,
                                             w.eq_forces, w.uni_forces);
        for (std::uint64_t i = 0; i < n; ++i) out.velocity[i] += w.step[i];
        out.converged = true;
        decided = true;
        break;
      }
      evaluate();
      evaluated = true;
      continue;
    }
    const float alpha = primal_newton::minimising_step(cost_line(w, v_free, out.velocity, eq, uni, model, line), model);
    if (!(alpha > 0.0f)) break;
    friction.step_taken(alpha == 1.0f);
    for (std::uint64_t i = 0; i < n; ++i) out.velocity[i] += alpha * w.step[i];
    ++it;
    if (it == max_iterations) out.iterations = max_iterations;
  }
  if (!decided) {
    // Every exit but convergence, a limit of 0 included: one more step decides.
    evaluate();
    const bool moved = friction.settle(w.uni_forces);
    if (moved) evaluate();
    if (solve_step()) {
      out.residual = largest_magnitude(w.step);
      out.converged = out.residual < tolerance && !moved;
    } else {
      out.converged = false;
    }
  }
  return out;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
