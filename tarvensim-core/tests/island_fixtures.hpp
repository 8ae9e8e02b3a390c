#pragma once

// Hand-built islanded systems for the island solve tests: islands of dense
// mass-group blocks, per-DOF inputs, and constraint rows pushed through the
// island writers exactly as the constraint build does.

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace island_fixtures {

using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::IslandPartition;
using tarvensim_core::algorithm::impulse_method::IslandRowMaps;

inline constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

/// A unilateral row's parameters as the row buffers store them.
struct UniParams {
  std::uint64_t kind = 0;
  std::uint64_t normal_jacobi_index = 0;
  float friction_coefficient = 0.0f;
  float bounciness = 0.0f;
  float diag_scale = 1.0f;
  float compliance = 0.0f;
  float inv_eff_mass_floor = 0.0f;
  float bias = 0.0f;
  float lower = 0.0f;
  float upper = kInf;
};

/// An equality row's parameters as the row buffers store them.
struct EqParams {
  float diag_scale = 1.0f;
  float compliance = 0.0f;
  float bias = 0.0f;
};

/// A row buffer over world DOFs, the shape the constraint plug-ins fill.
template <class P>
struct RowBuffer {
  std::vector<std::uint64_t> col_indices;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<float> values;
  std::vector<P> params;
  std::vector<float> warm_start;

  /// Appends a row of (world DOF, value) entries in the given order; returns its index.
  std::uint64_t add(const std::vector<std::pair<std::uint64_t, float>>& entries, P p, float warm = 0.0f) {
    for (const auto& [dof, value] : entries) {
      col_indices.push_back(dof);
      values.push_back(value);
    }
    row_offsets.push_back(values.size());
    params.push_back(p);
    warm_start.push_back(warm);
    return params.size() - 1;
  }
  std::uint64_t rows() const { return params.size(); }
};

/// One implicit damping force on a group of an island.
struct DampingForce {
  std::uint64_t island;
  std::uint64_t group;
  float coefficient;
  std::vector<std::pair<std::uint64_t, float>> entries;  // (local DOF in the group, value)
};

/// A chain elimination tree [none, 0, 1, …]: every earlier DOF is an ancestor, so
/// any dense block is covered.
inline std::vector<std::uint64_t> chain(std::uint64_t n) {
  std::vector<std::uint64_t> parents(n, kNone);
  for (std::uint64_t i = 1; i < n; ++i) parents[i] = i - 1;
  return parents;
}

/// A world whose DOFs are numbered in island order, so world DOF = island-order DOF.
class HandBuiltWorld {
public:
  struct Island {
    std::vector<Eigen::MatrixXf> blocks;
    std::vector<std::vector<std::uint64_t>> parents;
    bool has_joint_damping = false;
  };

  /// Adds an island of the given mass-group blocks (chain trees unless given);
  /// returns its first world DOF.
  std::uint64_t add_island(std::vector<Eigen::MatrixXf> blocks, bool has_joint_damping = false,
                           std::vector<std::vector<std::uint64_t>> parents = {}) {
    const std::uint64_t first = num_dofs();
    if (parents.empty())
      for (const auto& b : blocks) parents.push_back(chain(static_cast<std::uint64_t>(b.rows())));
    for (const auto& b : blocks) {
      for (Eigen::Index k = 0; k < b.rows(); ++k) {
        dof_island.push_back(islands.size());
        dof_local.push_back(dof_local.size() - first);
      }
    }
    islands.push_back({std::move(blocks), std::move(parents), has_joint_damping});
    v.resize(num_dofs(), 0.0f);
    f.resize(num_dofs(), 0.0f);
    x.resize(num_dofs(), 0.0f);
    c.resize(num_dofs(), 0.0f);
    d.resize(num_dofs(), 0.0f);
    return first;
  }

  std::uint64_t num_dofs() const { return dof_island.size(); }

  /// Fills `system` as the constraint build does: reset, per-DOF arrays, blocks,
  /// partitions, damping, warm starts, then every island's rows through the writers.
  void build(IslandedDynamicSystem& system) const {
    std::uint64_t inertia_total = 0;
    for (const auto& island : islands)
      for (const auto& b : island.blocks) inertia_total += static_cast<std::uint64_t>(b.size());
    system.reset(num_dofs(), inertia_total);
    system.partitions.assign(islands.size(), IslandPartition{});
    system.v = v;
    system.explicit_force = f;
    system.explicit_acceleration = x;
    system.bias_force = c;
    system.joint_damping = d;

    const auto uni_island = row_islands(uni);
    const auto eq_island = row_islands(eq);
    std::vector<std::uint64_t> uni_new_to_old;
    std::vector<std::uint64_t> eq_new_to_old;
    std::uint64_t dof = 0;
    std::uint64_t inertia = 0;
    for (std::uint64_t i = 0; i < islands.size(); ++i) {
      IslandPartition& p = system.partitions[i];
      p.dof_start = dof;
      p.block_offset_start = system.block_row_offsets.size();
      p.num_massgroups = islands[i].blocks.size();
      p.inertia_start = inertia;
      p.has_joint_damping = islands[i].has_joint_damping;
      std::uint64_t rows_in_island = 0;
      std::uint64_t values_in_island = 0;
      system.block_row_offsets.push_back(0);
      system.block_element_offsets.push_back(0);
      for (std::size_t g = 0; g < islands[i].blocks.size(); ++g) {
        const Eigen::MatrixXf& b = islands[i].blocks[g];
        std::copy(b.data(), b.data() + b.size(), system.inertia_values.begin() + static_cast<long>(inertia));
        std::copy(islands[i].parents[g].begin(), islands[i].parents[g].end(),
                  system.dof_parents.begin() + static_cast<long>(dof + rows_in_island));
        inertia += static_cast<std::uint64_t>(b.size());
        rows_in_island += static_cast<std::uint64_t>(b.rows());
        values_in_island += static_cast<std::uint64_t>(b.size());
        system.block_row_offsets.push_back(rows_in_island);
        system.block_element_offsets.push_back(values_in_island);
      }
      p.num_dofs = rows_in_island;
      p.inertia_len = values_in_island;
      dof += rows_in_island;

      p.unilateral_start = uni_new_to_old.size();
      p.equality_start = eq_new_to_old.size();
      for (std::uint64_t r = 0; r < uni.rows(); ++r)
        if (uni_island[r] == i) uni_new_to_old.push_back(r);
      for (std::uint64_t r = 0; r < eq.rows(); ++r)
        if (eq_island[r] == i) eq_new_to_old.push_back(r);
      p.num_unilateral = uni_new_to_old.size() - p.unilateral_start;
      p.num_equality = eq_new_to_old.size() - p.equality_start;

      p.damping_start = system.damping_coefficients.size();
      for (const DampingForce& force : damping) {
        if (force.island != i) continue;
        {
          auto vec = system.damping_jacobians.builder(
              static_cast<std::uint64_t>(islands[i].blocks[force.group].rows()), 1e-4f);
          for (const auto& [local, value] : force.entries) vec.push(local, value);
        }
        system.damping_coefficients.push_back(force.coefficient);
        system.articulation_indices.push_back(force.group);
      }
      p.num_damping_forces = system.damping_coefficients.size() - p.damping_start;
    }

    std::vector<std::uint64_t> uni_old_to_new(uni.rows(), kNone);
    for (std::uint64_t k = 0; k < uni_new_to_old.size(); ++k) uni_old_to_new[uni_new_to_old[k]] = k;
    for (std::uint64_t old : uni_new_to_old) system.lambda.push_back(uni.warm_start[old]);
    for (std::uint64_t old : eq_new_to_old) system.eq_lambda.push_back(eq.warm_start[old]);

    const IslandRowMaps maps{dof_local, dof_island, uni_old_to_new};
    for (std::uint64_t i = 0; i < islands.size(); ++i) {
      auto writer = system.unilateral_writer(maps, i);
      const IslandPartition& p = system.partitions[i];
      for (std::uint64_t k = 0; k < p.num_unilateral; ++k) writer.push(uni, uni_new_to_old[p.unilateral_start + k]);
    }
    for (std::uint64_t i = 0; i < islands.size(); ++i) {
      auto writer = system.equality_writer(maps, i);
      const IslandPartition& p = system.partitions[i];
      for (std::uint64_t k = 0; k < p.num_equality; ++k) writer.push(eq, eq_new_to_old[p.equality_start + k]);
    }
  }

  std::vector<Island> islands;
  /// Per world DOF: its island and its index inside the island.
  std::vector<std::uint64_t> dof_island;
  std::vector<std::uint64_t> dof_local;
  /// Per world DOF: velocity, explicit force, explicit acceleration, bias force,
  /// joint damping factor.
  std::vector<float> v, f, x, c, d;
  RowBuffer<UniParams> uni;
  RowBuffer<EqParams> eq;
  std::vector<DampingForce> damping;

private:
  /// The island of each row: the island of its first entry's DOF (0 for an empty row).
  template <class P>
  std::vector<std::uint64_t> row_islands(const RowBuffer<P>& buffer) const {
    std::vector<std::uint64_t> result;
    for (std::uint64_t r = 0; r < buffer.rows(); ++r) {
      const bool empty = buffer.row_offsets[r] == buffer.row_offsets[r + 1];
      result.push_back(empty ? 0 : dof_island[buffer.col_indices[buffer.row_offsets[r]]]);
    }
    return result;
  }
};

/// A symmetric positive definite n × n matrix: diag(n + 1, …) plus a fixed coupling.
inline Eigen::MatrixXf spd(std::uint64_t n, float coupling = 0.3f) {
  const auto size = static_cast<Eigen::Index>(n);
  Eigen::MatrixXf m = Eigen::MatrixXf::Constant(size, size, coupling);
  for (Eigen::Index i = 0; i < size; ++i) m(i, i) = static_cast<float>(n) + 1.0f + static_cast<float>(i);
  return m;
}

/// A free body's 6 × 6 block: mass 2 on the three translations, its rotational inertia with
/// a product of inertia, the two coupled through a centre of mass off the joint.
inline Eigen::MatrixXf free_body_inertia() {
  Eigen::MatrixXf H = Eigen::MatrixXf::Zero(6, 6);
  H.topLeftCorner(3, 3) = 2.0f * Eigen::Matrix3f::Identity();
  H.bottomRightCorner(3, 3) << 0.3f, 0.01f, 0.0f, 0.01f, 0.2f, 0.0f, 0.0f, 0.0f, 0.25f;
  H(0, 4) = H(4, 0) = 0.05f;
  H(1, 3) = H(3, 1) = -0.05f;
  return H;
}

}  // namespace island_fixtures
