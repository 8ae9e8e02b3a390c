// The exact solution of a hand-built world's constraint step (island_reference.hpp).

#include "island_reference.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include <Eigen/Dense>

namespace island_fixtures {

// Puts the whole step into one dense double-precision problem and tries active sets until one is
// consistent. Unilateral rows come first in J, q and A, equality rows after them, and the impulses
// are split in that order at the end. try_state judges the set held in state and next_state moves
// on to the next, so the two must alternate. Up to 3^m_u sets are tried, 81 for four unilateral
// rows, so the cost suits small worlds only. Throws std::logic_error when no set passes.
ReferenceSolution reference_solution(const HandBuiltWorld& world, float dt) {
  const auto n = static_cast<Eigen::Index>(world.num_dofs());
  Eigen::MatrixXd H = Eigen::MatrixXd::Zero(n, n);
  Eigen::Index offset = 0;
  for (const auto& island : world.islands) {
    for (const auto& b : island.blocks) {
      // Blocks go down the diagonal in stored order, so the velocity and force vectors must number
      // their DOFs the same way.
      H.block(offset, offset, b.rows(), b.cols()) = b.cast<double>();
      offset += b.rows();
    }
  }
  const auto vec = [](const std::vector<float>& values) {
    return Eigen::Map<const Eigen::VectorXf>(values.data(), static_cast<Eigen::Index>(values.size())).cast<double>();
  };
  const Eigen::VectorXd v = vec(world.v);
  const Eigen::MatrixXd Hinv = H.inverse();
  // Equals v + dt·x + dt·H⁻¹(f − c), the velocity before any constraint impulse.
  const Eigen::VectorXd v_free = Hinv * (H * (v + dt * vec(world.x)) + dt * (vec(world.f) - vec(world.c)));

  const auto m_u = static_cast<Eigen::Index>(world.uni.rows());
  const auto m_e = static_cast<Eigen::Index>(world.eq.rows());
  const Eigen::Index m = m_u + m_e;
  Eigen::MatrixXd J = Eigen::MatrixXd::Zero(m, n);
  Eigen::VectorXd q(m), lo(m), hi(m), scale(m), add(m);
  const auto fill_row = [&](Eigen::Index row, const auto& buffer, std::uint64_t r) {
    for (auto k = buffer.row_offsets[r]; k < buffer.row_offsets[r + 1]; ++k)
      J(row, static_cast<Eigen::Index>(buffer.col_indices[k])) = buffer.values[k];
  };
  for (Eigen::Index i = 0; i < m_u; ++i) {
    const UniParams& p = world.uni.params[static_cast<std::size_t>(i)];
    fill_row(i, world.uni, static_cast<std::uint64_t>(i));
    // Bounciness acts on the row velocity at the start of the step, so row i of J must be filled
    // first.
    q(i) = p.bias + p.bounciness * J.row(i).dot(v);
    lo(i) = p.lower;
    hi(i) = p.upper;
    scale(i) = p.diag_scale;
    add(i) = p.compliance;
  }
  for (Eigen::Index i = 0; i < m_e; ++i) {
    const EqParams& p = world.eq.params[static_cast<std::size_t>(i)];
    fill_row(m_u + i, world.eq, static_cast<std::uint64_t>(i));
    q(m_u + i) = p.bias;
    lo(m_u + i) = -INFINITY;
    hi(m_u + i) = INFINITY;
    scale(m_u + i) = p.diag_scale;
    add(m_u + i) = p.compliance;
  }
  q += J * v_free;
  Eigen::MatrixXd A = J * Hinv * J.transpose();
  for (Eigen::Index i = 0; i < m; ++i) A(i, i) = A(i, i) * scale(i) + add(i);

  // state per row: 0 free, 1 at lo, 2 at hi; equality rows are always free.
  std::vector<int> state(static_cast<std::size_t>(m), 0);
  std::optional<Eigen::VectorXd> found;
  const auto try_state = [&]() -> std::optional<Eigen::VectorXd> {
    Eigen::VectorXd lambda = Eigen::VectorXd::Zero(m);
    std::vector<Eigen::Index> free_rows;
    for (Eigen::Index i = 0; i < m; ++i) {
      const int s = state[static_cast<std::size_t>(i)];
      if (s == 0) free_rows.push_back(i);
      if (s == 1) lambda(i) = lo(i);
      if (s == 2) lambda(i) = hi(i);
      // A row cannot be held at an infinite bound; free rows still hold 0 here and pass.
      if (!std::isfinite(lambda(i))) return std::nullopt;
    }
    const auto f = static_cast<Eigen::Index>(free_rows.size());
    Eigen::MatrixXd Aff(f, f);
    Eigen::VectorXd rhs(f);
    for (Eigen::Index a = 0; a < f; ++a) {
      // Held impulses move to the right-hand side, so the solve makes the residual of the free
      // rows zero.
      rhs(a) = -q(free_rows[a]);
      for (Eigen::Index k = 0; k < m; ++k)
        if (state[static_cast<std::size_t>(k)] != 0) rhs(a) -= A(free_rows[a], k) * lambda(k);
      for (Eigen::Index b = 0; b < f; ++b) Aff(a, b) = A(free_rows[a], free_rows[b]);
    }
    const Eigen::VectorXd solved = Aff.ldlt().solve(rhs);
    for (Eigen::Index a = 0; a < f; ++a) lambda(free_rows[a]) = solved(a);
    const Eigen::VectorXd residual = A * lambda + q;
    constexpr double slack = 1e-9;
    for (Eigen::Index i = 0; i < m; ++i) {
      const int s = state[static_cast<std::size_t>(i)];
      if (s == 0 && (lambda(i) < lo(i) - slack || lambda(i) > hi(i) + slack)) return std::nullopt;
      // With A = 2, q = −3 and bounds 0 and 1, free gives 1.5 and fails, lo leaves residual −3 and
      // fails, hi leaves −1 and passes.
      if (s == 1 && residual(i) < -slack) return std::nullopt;
      if (s == 2 && residual(i) > slack) return std::nullopt;
    }
    return lambda;
  };
  const auto next_state = [&]() {
    for (Eigen::Index i = 0; i < m_u; ++i) {
      int& s = state[static_cast<std::size_t>(i)];
      // Counts in base 3, row 0 fastest: (0,0), (1,0), (2,0), (0,1). Once all digits wrap to 0 the
      // search ends, at once if there are no unilateral rows.
      if (++s < 3) return true;
      s = 0;
    }
    return false;
  };
  do {
    found = try_state();
  } while (!found && next_state());
  if (!found) throw std::logic_error("the reference world has no consistent active set");

  ReferenceSolution solution;
  solution.lambda = found->head(m_u);
  solution.eq_lambda = found->tail(m_e);
  solution.v = v_free + Hinv * J.transpose() * *found;
  return solution;
}

}  // namespace island_fixtures
