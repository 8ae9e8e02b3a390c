#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include <Eigen/Core>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

/// A block's values in double precision, column-major.
using BlockValues = Eigen::Map<const Eigen::MatrixXd>;
/// A block's damped matrix, over storage of the pools.
using DampedBlock = Eigen::Map<Eigen::MatrixXd>;
/// A block's vector, over storage of the pools.
using BlockVector = Eigen::Map<Eigen::VectorXd>;
using tarven_utils::mem::object::ObjectPools;

/// Storage of the pools for the d × d damped matrix of a block, so that each step's reuses
/// the last one's pages.
tarven_utils::mem::object::Guard<std::vector<double>> damped_storage(const ImpulseDynamicSystem& system,
                                                                      Eigen::Index d) {
  return ObjectPools::take_storage<std::vector<double>>(system.object_pools(), static_cast<std::size_t>(d * d));
}

/// Storage of the pools for a vector of d entries.
tarven_utils::mem::object::Guard<std::vector<double>> vector_storage(const ImpulseDynamicSystem& system,
                                                                      Eigen::Index d) {
  return ObjectPools::take_storage<std::vector<double>>(system.object_pools(), static_cast<std::size_t>(d));
}

/// A's lower triangle and diagonal ← h's, a column's run at a time: the factorisation reads
/// no other entry of A (`ShiftedDoubleLtl`), and A's storage is taken from the pools, so its
/// upper triangle is left as the last step left it instead of copied for nothing.
void copy_lower_columns(const BlockValues& h, DampedBlock& A) {
  const Eigen::Index d = h.rows();
  for (Eigen::Index c = 0; c < d; ++c) std::copy_n(h.col(c).data() + c, d - c, A.col(c).data() + c);
}

/// A ← A + dt·D, and r ← r − D·v when r is given, for the block's joint damping and damping
/// forces (block t, first DOF `begin`); A's lower triangle starts as H's (its entries
/// above the diagonal take the damping forces' terms too, and are not read).
void add_damping(const ImpulseDynamicSystem& system, std::uint64_t t, std::uint64_t begin, DampedBlock& A,
                 BlockVector* r) {
  const double dt = system.dt;
  const Eigen::Index d = A.rows();
  if (system.joint_damping) {
    const std::span<const float> damping = *system.joint_damping;
    check_len_at_least(damping.size(), begin + static_cast<std::uint64_t>(d));
    for (Eigen::Index j = 0; j < d; ++j) {
      const std::uint64_t k = begin + static_cast<std::uint64_t>(j);
      const double g = static_cast<double>(damping[k]) * A(j, j);
      if (r != nullptr) (*r)[j] -= g * static_cast<double>(system.v[k]);
      A(j, j) += dt * g;
    }
  }
  const DampingView& damping = system.damping;
  for (std::uint64_t i = 0; i < damping.num_forces(); ++i) {
    const double c = damping.coefficients[i];
    if (damping.articulation_indices[i] != t || c == 0.0) continue;
    const auto row = damping.jacobians.get(i);
    for (std::uint64_t j : row.indices) check_len_at_least(static_cast<std::uint64_t>(d), j + 1);
    double u = 0.0;  // J·v
    for (std::size_t k = 0; k < row.indices.size(); ++k) {
      u += static_cast<double>(row.values[k]) * static_cast<double>(system.v[begin + row.indices[k]]);
    }
    for (std::size_t k = 0; k < row.indices.size(); ++k) {
      const auto jk = static_cast<Eigen::Index>(row.indices[k]);
      if (r != nullptr) (*r)[jk] -= u * c * static_cast<double>(row.values[k]);
      for (std::size_t l = 0; l < row.indices.size(); ++l) {
        A(jk, static_cast<Eigen::Index>(row.indices[l])) +=
            dt * c * static_cast<double>(row.values[k]) * static_cast<double>(row.values[l]);
      }
    }
  }
}

/// Calls f(t, begin, h) for each block t held in double precision, h its values, after
/// checking that every per-DOF input covers it.
template <class F>
void for_each_long_block(const ImpulseDynamicSystem& system, std::span<float> out, F&& f) {
  const auto& H = system.inertia;
  if (system.inertia_in_double.size() != H.values.size()) {
    if (system.inertia_in_double.empty()) return;
    tarven_utils::fault("double-precision inertia needs one value a single-precision one");
  }
  for (std::uint64_t t = 0; t < H.num_blocks(); ++t) {
    const std::uint64_t begin = H.block_row_offsets[t];
    const std::uint64_t size = H.block_row_offsets[t + 1] - begin;
    if (!held_in_double(system, size)) continue;
    const std::uint64_t offset = H.block_element_offsets[t];
    check_len_at_least(system.inertia_in_double.size(), offset + size * size);
    for (const std::size_t len : {out.size(), system.v.size(), system.explicit_acceleration.size(),
                                  system.explicit_force.size(), system.bias_force.size(), system.parents.size()}) {
      check_len_at_least(len, begin + size);
    }
    const auto d = static_cast<Eigen::Index>(size);
    f(t, begin, BlockValues(system.inertia_in_double.data() + offset, d, d));
  }
}

/// A factorised in double precision over the block's tree with floors of
/// `kRelativePivotFloorInDouble`.
ShiftedDoubleLtl factorize_in_double(const ImpulseDynamicSystem& system, std::uint64_t begin, const DampedBlock& A) {
  const Eigen::Index d = A.rows();
  const auto size = static_cast<std::uint64_t>(d);
  auto floors = ObjectPools::take_for_overwrite<std::vector<float>>(system.object_pools(), size);
  const double largest = A.diagonal().maxCoeff();
  for (Eigen::Index j = 0; j < d; ++j) {
    const double scale = A(j, j) > 0.0 ? A(j, j) : largest;
    (*floors)[static_cast<std::size_t>(j)] =
        std::max(static_cast<float>(kRelativePivotFloorInDouble * scale), std::numeric_limits<float>::min());
  }
  return ShiftedDoubleLtl(algebra_sparse::DMatrixView<double>(A.data(), d, d, Eigen::OuterStride<>(d)),
                          system.parents.subspan(begin, size), *floors, system.object_pools());
}

/// out[begin …] = A⁻¹·r through `factor`; the first DOF whose pivot was raised.
SingularDof solve_into(const ShiftedDoubleLtl& factor, std::uint64_t begin, BlockVector& r, std::span<float> out) {
  factor.solve_in_place(std::span<double>(r.data(), static_cast<std::size_t>(r.size())));
  for (Eigen::Index j = 0; j < r.size(); ++j) out[begin + static_cast<std::uint64_t>(j)] = static_cast<float>(r[j]);
  if (factor.first_raised()) return begin + *factor.first_raised();
  return std::nullopt;
}

/// (H + dt·D)·v_free = H·(v + dt·x) + dt·(f − c) of block t: the lower triangle of
/// A = H + dt·D (A of H's size) and the right-hand side r (of H's rows).
void free_velocity_system(const ImpulseDynamicSystem& system, std::uint64_t t, std::uint64_t begin,
                          const BlockValues& h, DampedBlock& A, BlockVector& r) {
  const double dt = system.dt;
  const Eigen::Index d = h.rows();
  auto w_storage = vector_storage(system, d);
  BlockVector w(w_storage->data(), d);
  for (Eigen::Index j = 0; j < d; ++j) {
    const std::uint64_t k = begin + static_cast<std::uint64_t>(j);
    w[j] = static_cast<double>(system.v[k]) + dt * static_cast<double>(system.explicit_acceleration[k]);
    r[j] = dt * (static_cast<double>(system.explicit_force[k]) - static_cast<double>(system.bias_force[k]));
  }
  r.noalias() += h * w;
  copy_lower_columns(h, A);
  add_damping(system, t, begin, A, nullptr);
}

/// A's d² values, r's d, and the elimination tree of the block at `begin`, as spans.
std::span<const double> matrix_of(const DampedBlock& A) {
  return {A.data(), static_cast<std::size_t>(A.size())};
}
std::span<const double> vector_of(const BlockVector& r) { return {r.data(), static_cast<std::size_t>(r.size())}; }
std::span<const std::uint64_t> tree_of(const ImpulseDynamicSystem& system, std::uint64_t begin, Eigen::Index d) {
  return system.parents.subspan(begin, static_cast<std::size_t>(d));
}

/// A⁻¹·r of the block at `begin` through `factor`, kept in `kept` with A, r and the tree.
void keep_solved(const ImpulseDynamicSystem& system, std::uint64_t begin, const DampedBlock& A, const BlockVector& r,
                 const ShiftedDoubleLtl& factor, HandedOnLongBlock& kept) {
  auto solution_storage = vector_storage(system, r.size());
  BlockVector solution(solution_storage->data(), r.size());
  solution = r;
  factor.solve_in_place(std::span<double>(solution.data(), static_cast<std::size_t>(r.size())));
  kept.keep(begin, matrix_of(A), vector_of(r), tree_of(system, begin, A.rows()), vector_of(solution));
}

}  // namespace

bool held_in_double(const ImpulseDynamicSystem& system, std::uint64_t d) {
  return d >= kLongBlockRows && !system.inertia_in_double.empty();
}

SingularDof solve_long_blocks_in_double(const ImpulseDynamicSystem& system, std::span<float> a) {
  SingularDof first;
  for_each_long_block(system, a, [&](std::uint64_t t, std::uint64_t begin, const BlockValues& h) {
    const Eigen::Index d = h.rows();
    auto x_storage = vector_storage(system, d);
    auto r_storage = vector_storage(system, d);
    BlockVector x(x_storage->data(), d);
    BlockVector r(r_storage->data(), d);
    for (Eigen::Index j = 0; j < d; ++j) {
      const std::uint64_t k = begin + static_cast<std::uint64_t>(j);
      x[j] = system.explicit_acceleration[k];
      r[j] = static_cast<double>(system.explicit_force[k]) - static_cast<double>(system.bias_force[k]);
    }
    r.noalias() += h * x;
    auto storage = damped_storage(system, d);
    DampedBlock A(storage->data(), d, d);
    copy_lower_columns(h, A);
    add_damping(system, t, begin, A, &r);
    const SingularDof raised = solve_into(factorize_in_double(system, begin, A), begin, r, a);
    if (!first) first = raised;
  });
  return first;
}

void free_velocity_of_long_blocks_in_double(const ImpulseDynamicSystem& system, std::span<float> v_free,
                                            const HandedOnLongBlock* handed_on) {
  for_each_long_block(system, v_free, [&](std::uint64_t t, std::uint64_t begin, const BlockValues& h) {
    const Eigen::Index d = h.rows();
    auto storage = damped_storage(system, d);
    DampedBlock A(storage->data(), d, d);
    auto r_storage = vector_storage(system, d);
    BlockVector r(r_storage->data(), d);
    free_velocity_system(system, t, begin, h, A, r);
    if (handed_on != nullptr &&
        handed_on->solution_of(begin, matrix_of(A), vector_of(r), tree_of(system, begin, d), v_free))
      return;
    solve_into(factorize_in_double(system, begin, A), begin, r, v_free);
  });
}

bool free_velocity_and_inverse_of_long_blocks_in_double(ImpulseDynamicSystem& system, std::span<float> v_free,
                                                        BeforeLongBlockInverse* check, HandedOnLongBlock* kept) {
  SingularDof first;
  bool handed_over = false;
  for_each_long_block(system, v_free, [&](std::uint64_t t, std::uint64_t begin, const BlockValues& h) {
    if (handed_over) return;
    auto storage = damped_storage(system, h.rows());
    DampedBlock A(storage->data(), h.rows(), h.rows());
    auto r_storage = vector_storage(system, h.rows());
    BlockVector r(r_storage->data(), h.rows());
    free_velocity_system(system, t, begin, h, A, r);
    const ShiftedDoubleLtl factor = factorize_in_double(system, begin, A);
    if (check != nullptr && check->hands_on(begin, factor)) {
      if (kept != nullptr) keep_solved(system, begin, A, r, factor, *kept);
      handed_over = true;
      return;
    }
    factor.inverse_to(system.inertia.view_block_mut(t), system.object_pools());
    const SingularDof raised = solve_into(factor, begin, r, v_free);
    if (!first) first = raised;
  });
  if (handed_over) return false;
  if (first && (!system.singular_inertia_dof || *first < *system.singular_inertia_dof))
    system.singular_inertia_dof = first;
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
