#include "pipeline/constraints/island_system_assembly.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include "pipeline/constraints/copy_few_floats.hpp"
#include "pipeline/constraints/island_row_copy.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using algorithm::impulse_method::IslandedDynamicSystem;
using algorithm::impulse_method::IslandPartition;
using model::articulation::Articulation;

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
/// Coefficients of a damper's vector at or below this magnitude are a broken invariant.
constexpr float kDampingZero = 1e-4f;

[[noreturn, gnu::cold, gnu::noinline]] void fault_out_of_range(std::uint64_t start, std::uint64_t count,
                                                               std::size_t size, const char* what) {
  tarven_utils::fault(fmt::format("{} {}..{} out of range ({})", what, start, start + count, size));
}

/// Faults on a damper entry outside its effective-mass group; formatted out of line.
[[noreturn, gnu::cold, gnu::noinline]] void damper_outside_group(std::uint64_t row, std::uint64_t dof,
                                                                 std::uint64_t group) {
  tarven_utils::fault(fmt::format(
      "implicit damping row {} has an entry on degree of freedom {} outside its effective-mass group {}", row, dof,
      group));
}

/// The check inlines; its message is formatted out of line.
void check_range(std::uint64_t start, std::uint64_t count, std::size_t size, const char* what) {
  if (start > size || count > size - start) fault_out_of_range(start, count, size, what);
}

/// The least lengths of the per-DOF arrays an articulation's values are copied from
/// (world DOFs) and into (island-order DOFs): worked out once an assembly, so that an
/// articulation checks its two ranges once, not once an array.
struct DofArrayLengths {
  DofArrayLengths(const IslandSystemInputs& in, const IslandedDynamicSystem& system)
      : from(std::min({in.dof.dof_vel.size(), in.dof.dof_acc.size(), in.explicit_forces.forces.size(),
                       in.explicit_forces.accelerations.size(), in.inertia.bias_force.size(),
                       in.scene.dof_acc_dampings.size()})),
        to(std::min({system.v.size(), system.acceleration.size(), system.explicit_force.size(),
                     system.explicit_acceleration.size(), system.bias_force.size(), system.joint_damping.size()})) {}

  std::size_t from, to;
};

/// to[g … g + m) = from[s … s + m), both ranges checked (DofArrayLengths). Inline: six
/// per articulation, each a few values, where the call cost as much as the copy.
template <class From, class To>
[[gnu::always_inline]] inline void copy_dof_values(const From& from, std::uint64_t s, std::uint64_t m, To& to,
                                                   std::uint64_t g) {
  copy_few_floats(from.data() + s, m, to.data() + g);
}

/// Where an articulation goes: its group's n × n block (column-major), its
/// offset o inside the group and its first island-order DOF g.
struct ArticulationSlot {
  std::span<float> group_block;
  /// The same block in double precision, or empty when the world has no long chain.
  std::span<double> group_block_in_double;
  std::uint64_t n;
  std::uint64_t o;
  std::uint64_t g;
};

/// to[o … o + m − 1, o … o + m − 1] of the n × n column-major block `to` = the m × m block
/// `from`. Inline: once an articulation a step, where a call cost as much as a small
/// block's copy.
template <class T>
[[gnu::always_inline]] inline void copy_mass_block(std::span<const T> from, std::uint64_t offset, std::uint64_t m,
                                                   std::span<T> to, std::uint64_t n, std::uint64_t o) {
  check_range(offset, m * m, from.size(), "mass matrix entries");
  const auto start = from.begin() + static_cast<std::ptrdiff_t>(offset);
  if (n == m) {
    // The articulation fills its group: the block is its mass block, one copy.
    std::copy_n(start, m * m, to.begin());
    return;
  }
  for (std::uint64_t j = 0; j < m; ++j) {
    std::copy_n(start + static_cast<std::ptrdiff_t>(j * m), m,
                to.begin() + static_cast<std::ptrdiff_t>(o + (o + j) * n));
  }
}

/// What of the system depends on the hierarchy's layout alone, and is kept while the
/// layout is the last assembly's (`keeps_layout`): the partitions, block offsets, DOF
/// parents and dampers are written only with `kLayout`; the values always.
enum class Fill { kLayout, kValues };

/// The articulation's m × m mass block into rows and columns o … o + m − 1 of
/// its group block (and of its double-precision copy), its per-DOF values to island-order DOFs g … g + m − 1 and,
/// with `kLayout`, its DOF parents. Parents are indices inside the group block (o + the
/// articulation's own index), the numbering the block's factorisation walks:
/// in a group of several articulations, the later ones start at o > 0. Inline, as
/// `fill_islands`: called from one place, for every articulation of a step.
template <Fill kFill>
[[gnu::always_inline]] inline void copy_articulation(const IslandSystemInputs& in, const DofArrayLengths& lengths,
                                                     const Articulation& a, const ArticulationSlot& slot,
                                                     IslandedDynamicSystem& system) {
  const std::uint64_t m = a.dof_count;
  const std::uint64_t s = a.dof_start;
  copy_mass_block(std::span<const float>(in.inertia.inertia_matrix), a.mass_matrix_offset, m, slot.group_block,
                  slot.n, slot.o);
  if (!slot.group_block_in_double.empty()) {
    copy_mass_block(std::span<const double>(in.inertia.inertia_matrix_in_double), a.mass_matrix_offset, m,
                    slot.group_block_in_double, slot.n, slot.o);
  }
  check_range(s, m, lengths.from, "degree-of-freedom values");
  check_range(slot.g, m, lengths.to, "island degree-of-freedom values");
  copy_dof_values(in.dof.dof_vel, s, m, system.v, slot.g);
  copy_dof_values(in.dof.dof_acc, s, m, system.acceleration, slot.g);
  copy_dof_values(in.explicit_forces.forces, s, m, system.explicit_force, slot.g);
  copy_dof_values(in.explicit_forces.accelerations, s, m, system.explicit_acceleration, slot.g);
  copy_dof_values(in.inertia.bias_force, s, m, system.bias_force, slot.g);
  copy_dof_values(in.scene.dof_acc_dampings, s, m, system.joint_damping, slot.g);
  if constexpr (kFill == Fill::kValues) return;
  if (a.dof_parents.size() != m) {
    tarven_utils::fault(fmt::format("{} degree-of-freedom parents for {} degrees of freedom", a.dof_parents.size(), m));
  }
  check_range(slot.g, m, system.dof_parents.size(), "degree-of-freedom parents");
  for (std::uint64_t k = 0; k < m; ++k) {
    const auto& parent = a.dof_parents[k];
    system.dof_parents[slot.g + k] = parent ? slot.o + *parent : kNone;
  }
}

/// Where the dampers of one group go: the group (index in the hierarchy's groups),
/// its island, its local index k inside the island, its DOF count n and its first
/// DOF in the island's numbering.
struct DamperGroup {
  std::uint64_t group;
  std::uint64_t island;
  std::uint64_t k;
  std::uint64_t n;
  std::uint64_t first_local;
};

/// Appends the dampers of a group, each as its coefficient, the group's k and its
/// vector over the group's local DOFs. Returns how many were appended.
std::uint64_t append_group_dampers(const IslandSystemInputs& in, std::span<const std::uint64_t> dof_to_island,
                                   const DamperGroup& g, IslandedDynamicSystem& system) {
  // A group without dampers (every free body's) appends none, with none of the set-up.
  if (!in.mass_groups.has_rows(g.group)) return 0;
  const std::span<const std::uint64_t> dof_to_local = in.hierarchy.dof_to_local;
  const std::uint64_t mapped = std::min(dof_to_island.size(), dof_to_local.size());
  // A damper's entries are read off the damper arrays after one check of its row (a
  // span of its DOFs and another of its coefficients checked it once each).
  const implicit_damping_force::ImplicitDampingForces& damping = in.damping;
  const std::uint64_t* const offsets = damping.row_offsets.data();
  const std::uint64_t* const row_dofs = damping.dof_indices.data();
  const float* const row_values = damping.coefficients.data();
  // The dampers' count and coefficients too: read again after every append otherwise.
  const std::uint64_t damper_rows = damping.row_count();
  const float* const coefficients = damping.damping.data();
  std::uint64_t count = 0;
  in.mass_groups.for_each_row(g.group, [&](std::uint64_t row) {
    if (row >= damper_rows) implicit_damping_force::damping_row_out_of_range(row, damper_rows);
    const std::uint64_t begin = offsets[row];
    const std::uint64_t* const dofs = row_dofs + begin;
    const float* const values = row_values + begin;
    system.damping_jacobians.push_vector(g.n, kDampingZero, offsets[row + 1] - begin, [&](std::size_t e) {
      const std::uint64_t dof = dofs[e];
      if (dof >= mapped) {
        tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, dof_to_island.size()));
      }
      // The groups of an island are numbered one after another: a DOF of this
      // group has its island-local index in [first_local, first_local + n).
      const std::uint64_t local = dof_to_local[dof] - g.first_local;
      if (dof_to_island[dof] != g.island || local >= g.n) damper_outside_group(row, dof, g.group);
      return std::pair(local, values[e]);
    });
    system.damping_coefficients.push_back(coefficients[row]);
    system.articulation_indices.push_back(g.k);
    ++count;
  });
  return count;
}

/// Whether `group` holds one articulation with all of its DOFs, so that the
/// articulation's mass block is the whole group block.
bool single_articulation_fills(const IslandSystemInputs& in, const island::ConstraintIslandHierarchy& h,
                               const island::EffectiveMassGroup& group) {
  if (group.num_articulation != 1) return false;
  const Articulation& a = in.scene.articulations.articulations[h.articulations[group.articulation_start].articulation];
  return a.dof_count == group.num_dofs;
}

/// The partition of island `isl`, its DOFs from island-order DOF g, its dampers from
/// `damping_start` (none yet) and its block offsets from `block_offset_start`: every
/// field, the rows' ranges empty (counted by count_rows, their starts summed by
/// set_row_starts). Inline: a call cost as much as the stores, once an island a step.
[[gnu::always_inline]] inline void set_partition_layout(const island::ConstraintIsland& isl, std::uint64_t g,
                                                       std::uint64_t damping_start, std::uint64_t block_offset_start,
                                                       IslandPartition& p) {
  p.dof_start = g;
  p.num_dofs = isl.num_dofs;
  p.block_offset_start = block_offset_start;
  p.num_massgroups = isl.num_groups;
  p.inertia_start = isl.block_offset;
  p.inertia_len = isl.block_size;
  p.damping_start = damping_start;
  p.num_damping_forces = 0;
  p.has_joint_damping = isl.has_acc_damping;
  p.unilateral_start = 0;
  p.num_unilateral = 0;
  p.equality_start = 0;
  p.num_equality = 0;
}

/// Per island in hierarchy order: with `kLayout` its partition (every field, the rows'
/// ranges empty), block offsets and dampers; its group blocks and per-DOF arrays. Inline,
/// as `write_rows`: called once a step from one place, it needs no call of its own.
template <Fill kFill>
[[gnu::always_inline]] inline void fill_islands(const IslandSystemInputs& in,
                                                std::span<const std::uint64_t> dof_to_island,
                                                IslandedDynamicSystem& system) {
  const auto& h = in.hierarchy;
  const DofArrayLengths lengths(in, system);
  std::uint64_t g = 0;
  std::uint64_t damping_start = 0;
  std::uint64_t block_offset_start = 0;
  for (std::size_t i = 0; i < h.islands.size(); ++i) {
    const island::ConstraintIsland& isl = h.islands[i];
    IslandPartition& p = system.partitions[i];
    if constexpr (kFill == Fill::kLayout) set_partition_layout(isl, g, damping_start, block_offset_start, p);
    check_range(isl.block_offset, isl.block_size, system.inertia_values.size(), "island blocks");
    const std::span<float> storage = std::span(system.inertia_values).subspan(isl.block_offset, isl.block_size);
    const std::span<double> storage_in_double =
        system.inertia_values_in_double.empty()
            ? std::span<double>()
            : std::span(system.inertia_values_in_double).subspan(isl.block_offset, isl.block_size);

    if constexpr (kFill == Fill::kLayout) {
      system.block_row_offsets.push_back(0);
      system.block_element_offsets.push_back(0);
    }
    std::uint64_t dof_sum = 0;
    std::uint64_t block_sum = 0;
    for (std::uint64_t k = 0; k < isl.num_groups; ++k) {
      const island::EffectiveMassGroup& group = h.groups[isl.group_start + k];
      const std::uint64_t n = group.num_dofs;
      check_range(group.block_offset, n * n, storage.size(), "group block");
      const std::span<float> block = storage.subspan(group.block_offset, n * n);
      // Only the articulations' diagonal blocks are written below: the entries
      // between two articulations of a group stay zero. A group of one
      // articulation (every free body) has its whole block overwritten.
      const std::span<double> block_in_double =
          storage_in_double.empty() ? std::span<double>() : storage_in_double.subspan(group.block_offset, n * n);
      if (!single_articulation_fills(in, h, group)) {
        std::fill(block.begin(), block.end(), 0.0f);
        std::fill(block_in_double.begin(), block_in_double.end(), 0.0);
      }
      std::uint64_t o = 0;
      for (std::uint64_t e = group.articulation_start; e < group.articulation_start + group.num_articulation; ++e) {
        const Articulation& a = in.scene.articulations.articulations[h.articulations[e].articulation];
        copy_articulation<kFill>(in, lengths, a, {block, block_in_double, n, o, g}, system);
        o += a.dof_count;
        g += a.dof_count;
      }
      if constexpr (kFill == Fill::kLayout) {
        p.num_damping_forces +=
            append_group_dampers(in, dof_to_island, {isl.group_start + k, i, k, n, dof_sum}, system);
        dof_sum += n;
        block_sum += n * n;
        system.block_row_offsets.push_back(dof_sum);
        system.block_element_offsets.push_back(block_sum);
      }
    }
    damping_start += p.num_damping_forces;
    block_offset_start += isl.num_groups + 1;
  }
  if (g != system.v.size()) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", g, system.v.size()));
  }
}

/// Each row of `buffer` goes to the island of its first entry's DOF: its island is
/// noted in `row_islands` and counted in the partition's row count of the kind. The
/// first entries are read off the buffer's arrays, without a span per row, and the
/// partitions through a span: a count added through the vector made it work out the
/// vector's length again, a division by the record size, for the next row's check.
template <class Buffer>
void count_rows(const Buffer& buffer, std::span<const std::uint64_t> dof_to_island,
                std::uint64_t IslandPartition::*count, std::vector<std::uint64_t>& row_islands,
                std::span<IslandPartition> partitions) {
  const std::uint64_t rows = buffer.row_count();
  row_islands.resize(rows);
  const std::uint64_t* const offsets = buffer.row_offsets.data();
  const std::span<const std::uint64_t> columns = buffer.col_indices;
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint64_t begin = offsets[r];
    if (begin == offsets[r + 1]) tarven_utils::fault(fmt::format("constraint row {} has no entry", r));
    const std::uint64_t dof = columns[begin];
    if (dof >= dof_to_island.size()) {
      tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, dof_to_island.size()));
    }
    const std::uint64_t isl = dof_to_island[dof];
    if (isl >= partitions.size()) {
      tarven_utils::fault(fmt::format("degree of freedom {} of constraint row {} lies in no island", dof, r));
    }
    row_islands[r] = isl;
    partitions[isl].*count += 1;
  }
}

/// Row starts as running sums of the islands' row counts.
void set_row_starts(std::vector<IslandPartition>& partitions, std::uint64_t IslandPartition::*start,
                    std::uint64_t IslandPartition::*count) {
  std::uint64_t sum = 0;
  for (IslandPartition& p : partitions) {
    p.*start = sum;
    sum += p.*count;
  }
}

/// Buffer row r, of island i, goes to new = i's row start + the rows of i before r:
/// new_to_old[new] = r and old_to_new[r] = new, where old_to_new holds the rows'
/// islands on entry (count_rows). The counts are counted again as the islands'
/// cursors and end as they were. With one island (start 0) every row keeps its place.
void place_rows(std::vector<IslandPartition>& partitions, std::uint64_t IslandPartition::*start,
                std::uint64_t IslandPartition::*count, std::vector<std::uint64_t>& new_to_old,
                std::vector<std::uint64_t>& old_to_new) {
  new_to_old.resize(old_to_new.size());
  if (partitions.size() == 1) {
    for (std::uint64_t r = 0; r < old_to_new.size(); ++r) {
      new_to_old[r] = r;
      old_to_new[r] = r;
    }
    return;
  }
  for (IslandPartition& p : partitions) p.*count = 0;
  // Every entry is written: an island's rows take its start … start + count − 1 and
  // the starts are running sums of the counts.
  for (std::uint64_t r = 0; r < old_to_new.size(); ++r) {
    IslandPartition& p = partitions[old_to_new[r]];
    const std::uint64_t row = p.*start + p.*count;
    p.*count += 1;
    new_to_old[row] = r;
    old_to_new[r] = row;
  }
}

/// impulses[j] = the buffer's warm start of island-order row j (every entry written).
/// Inline: a call cost as much as the few rows of most steps.
[[gnu::always_inline]] inline void gather_initial_impulses(std::span<const float> buffer_impulses,
                                                           std::span<const std::uint64_t> new_to_old,
                                                           std::vector<float>& impulses) {
  impulses.resize(new_to_old.size());
  for (std::uint64_t j = 0; j < new_to_old.size(); ++j) impulses[j] = buffer_impulses[new_to_old[j]];
}

/// Per world DOF, its island.
void fill_dof_to_island(const IslandSystemInputs& in, std::vector<std::uint64_t>& dof_to_island) {
  dof_to_island.assign(in.scene.num_dof_vel, kNone);
  for (const island::IslandArticulation& e : in.hierarchy.articulations) {
    const Articulation& a = in.scene.articulations.articulations[e.articulation];
    check_range(a.dof_start, a.dof_count, dof_to_island.size(), "degrees of freedom");
    std::fill_n(dof_to_island.begin() + static_cast<std::ptrdiff_t>(a.dof_start), a.dof_count, e.island);
  }
}

/// An island's rows of one buffer, in island order. In an island whose DOFs are one
/// run of world DOFs, each run of rows that are consecutive rows of the buffer (every
/// row of a world of one island) goes in one call; elsewhere each row on its own.
/// `in_place`: every island-order row is the buffer's row of that index (one island),
/// so the island's rows are one such run, not looked for.
template <class Writer, class Buffer>
void write_island_rows(Writer&& writer, const Buffer& buffer, std::span<const std::uint64_t> new_to_old,
                       std::uint64_t start, std::uint64_t count, bool in_place) {
  const std::uint64_t end = start + count;
  if (!writer.has_dof_run()) {
    for (std::uint64_t j = start; j < end; ++j) writer.push(buffer, new_to_old[j]);
    return;
  }
  if (in_place) {
    if (count != 0) writer.push_rows(buffer, start, count);
    return;
  }
  std::uint64_t j = start;
  while (j < end) {
    const std::uint64_t first = new_to_old[j];
    std::uint64_t n = 1;
    while (j + n < end && new_to_old[j + n] == first + n) ++n;
    writer.push_rows(buffer, first, n);
    j += n;
  }
}

/// Every island's rows of each kind, in island order. A world of one island keeps its
/// rows in place (place_rows), and the writers take them as one block; the rows of
/// several islands, in no island's order, are copied in one pass. Where a row is one
/// the island writers refuse, the writers take the rows and name the fault.
[[gnu::always_inline]] inline void write_rows(const IslandSystemInputs& in, ConstraintData& data,
                                              std::span<const std::uint64_t> dof_to_island) {
  IslandedDynamicSystem& system = data.system;
  static_assert(island::ConstraintIslandHierarchy::kUnassigned == algorithm::impulse_method::IslandRowMaps::kNoDofRun);
  const algorithm::impulse_method::IslandRowMaps maps{in.hierarchy.dof_to_local, dof_to_island,
                                                      data.unilateral_old_to_new, in.hierarchy.island_dof_runs};
  const bool in_place = system.partitions.size() == 1;
  // Each island's row range read before its writer is formed: the two fields, not a
  // copy of the whole partition.
  if (in_place || !copy_unilateral_rows(data.unilateral_buffer, data.unilateral_new_to_old, maps, system)) {
    for (std::uint64_t i = 0; i < system.partitions.size(); ++i) {
      const std::uint64_t start = system.partitions[i].unilateral_start;
      const std::uint64_t count = system.partitions[i].num_unilateral;
      write_island_rows(system.unilateral_writer(maps, i), data.unilateral_buffer, data.unilateral_new_to_old,
                        start, count, in_place);
    }
  }
  if (in_place || !copy_equality_rows(data.equality_buffer, data.equality_new_to_old, maps, system)) {
    for (std::uint64_t i = 0; i < system.partitions.size(); ++i) {
      const std::uint64_t start = system.partitions[i].equality_start;
      const std::uint64_t count = system.partitions[i].num_equality;
      write_island_rows(system.equality_writer(maps, i), data.equality_buffer, data.equality_new_to_old, start,
                        count, in_place);
    }
  }
}

/// Whether two arrays hold the same bytes: a float's bits, not its value (-0 and 0 differ,
/// a NaN equals its own bits).
template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  static_assert(std::is_floating_point_v<T> || std::has_unique_object_representations_v<T>);
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

/// Whether the step's dampers and their groups' lists are those of the last whole
/// assembly (`ConstraintData::assembled_dampers`): with the same layout, the dampers it
/// appended are then this step's (append_group_dampers reads nothing else). A world
/// without dampers now and then compares no arrays.
bool same_dampers(const IslandSystemInputs& in, const ConstraintData& data) {
  const implicit_damping_force::ImplicitDampingForces& now = in.damping;
  if (now.row_count() == 0) return data.system.damping_coefficients.empty();
  const implicit_damping_force::ImplicitDampingForces& kept = data.assembled_dampers;
  return same_bytes(now.damping, kept.damping) && same_bytes(now.row_offsets, kept.row_offsets) &&
         same_bytes(now.dof_indices, kept.dof_indices) && same_bytes(now.coefficients, kept.coefficients) &&
         same_bytes(in.mass_groups.group_lists, data.assembled_damper_groups.group_lists) &&
         same_bytes(in.mass_groups.nodes, data.assembled_damper_groups.nodes);
}

/// Whether the system's blocks are the mass matrix whole: one island of one group that one
/// articulation fills, its block the matrix's first and only one. Its values in double are
/// then read where the inertia stage keeps them, not copied (26 KB a step for 57 DOFs).
bool reads_mass_matrix_whole(const IslandSystemInputs& in) {
  const island::ConstraintIslandHierarchy& h = in.hierarchy;
  if (h.islands.size() != 1 || h.islands.front().num_groups != 1) return false;
  const island::ConstraintIsland& isl = h.islands.front();
  const island::EffectiveMassGroup& group = h.groups[isl.group_start];
  if (!single_articulation_fills(in, h, group)) return false;
  const Articulation& a = in.scene.articulations.articulations[h.articulations[group.articulation_start].articulation];
  return a.mass_matrix_offset == 0 && isl.block_offset == 0 && group.block_offset == 0 &&
         h.total_block_size == in.inertia.inertia_matrix_in_double.size();
}

/// Whether the double-precision blocks are held as the kept assembly holds them: none, the
/// system's copy, or this step's mass matrix in place (the same storage, as its view reads).
bool keeps_blocks_in_double(const IslandSystemInputs& in, const IslandedDynamicSystem& system) {
  const std::vector<double>& matrix = in.inertia.inertia_matrix_in_double;
  const std::span<const double> in_place = system.inertia_values_in_double_in_place;
  if (!in_place.empty()) return in_place.data() == matrix.data() && in_place.size() == matrix.size();
  return system.inertia_values_in_double.empty() == matrix.empty() && !reads_mass_matrix_whole(in);
}

/// Whether `data` holds the whole assembly of the hierarchy's present layout, of one
/// island numbered as one run of world DOFs, with the same dampers then and now: its
/// partition, block offsets, DOF parents, dampers, row maps and DOF-to-island map are this
/// step's too, as they depend on the layout and the dampers alone, and its rows' structure
/// is this step's if the buffers' rows have its shape (refill_rows_in_place).
bool keeps_layout(const IslandSystemInputs& in, const ConstraintData& data) {
  const IslandedDynamicSystem& system = data.system;
  const island::ConstraintIslandHierarchy& h = in.hierarchy;
  return data.assembled_layout_id != 0 && data.assembled_layout_id == h.layout_id() && h.islands.size() == 1 &&
         system.partitions.size() == 1 && h.island_dof_runs.size() == 1 &&
         h.island_dof_runs.front() != island::ConstraintIslandHierarchy::kUnassigned &&
         same_dampers(in, data) &&
         system.v.size() == in.dof.dof_vel.size() && system.inertia_values.size() == h.total_block_size &&
         keeps_blocks_in_double(in, system);
}

/// Every island's blocks in double precision too when the world has a long chain: the mass
/// matrix itself, read in place, where it is the one block whole (reads_mass_matrix_whole).
void size_blocks_in_double(const IslandSystemInputs& in, IslandedDynamicSystem& system) {
  system.inertia_values_in_double_in_place = {};
  if (in.inertia.inertia_matrix_in_double.empty()) {
    system.inertia_values_in_double.clear();
  } else if (reads_mass_matrix_whole(in)) {
    system.inertia_values_in_double.clear();
    system.inertia_values_in_double_in_place = in.inertia.inertia_matrix_in_double;
  } else {
    check_range(0, in.inertia.inertia_matrix.size(), in.inertia.inertia_matrix_in_double.size(),
                "double-precision mass matrix entries");
    system.inertia_values_in_double.resize(system.inertia_values.size());
  }
}

/// One island keeps every row in place (place_rows): the warm starts are the buffers'.
void take_warm_starts_in_place(const ConstraintData& data, IslandedDynamicSystem& system) {
  system.lambda.assign(data.unilateral_buffer.initial_impulses.begin(), data.unilateral_buffer.initial_impulses.end());
  system.eq_lambda.assign(data.equality_buffer.initial_impulses.begin(), data.equality_buffer.initial_impulses.end());
}

/// This step's values into the kept assembly of the same layout and row shape
/// (keeps_layout, refill_rows_in_place): what assembling it whole would write.
bool refill_kept_assembly(const IslandSystemInputs& in, ConstraintData& data) {
  IslandedDynamicSystem& system = data.system;
  if (!keeps_layout(in, data) ||
      !refill_rows_in_place(data.unilateral_buffer, data.equality_buffer, in.hierarchy.island_dof_runs.front(),
                            system)) {
    return false;
  }
  size_blocks_in_double(in, system);
  fill_islands<Fill::kValues>(in, data.dof_to_island, system);
  take_warm_starts_in_place(data, system);
  return true;
}

/// The system assembled whole from the inputs and the row buffers.
void assemble_whole(const IslandSystemInputs& in, ConstraintData& data) {
  IslandedDynamicSystem& system = data.system;
  system.reset(in.dof.dof_vel.size(), in.hierarchy.total_block_size);
  size_blocks_in_double(in, system);
  // Every field is written by fill_islands: no empty partition is formed and copied in.
  system.partitions.resize(in.hierarchy.islands.size());
  // The islands of the DOFs, looked up once per damper entry and row below (one
  // load instead of the DOF → link → articulation → hierarchy entry chain).
  fill_dof_to_island(in, data.dof_to_island);
  fill_islands<Fill::kLayout>(in, data.dof_to_island, system);

  const std::span<IslandPartition> partitions = system.partitions;
  count_rows(data.unilateral_buffer, data.dof_to_island, &IslandPartition::num_unilateral, data.unilateral_old_to_new,
             partitions);
  count_rows(data.equality_buffer, data.dof_to_island, &IslandPartition::num_equality, data.equality_old_to_new,
             partitions);
  set_row_starts(system.partitions, &IslandPartition::unilateral_start, &IslandPartition::num_unilateral);
  set_row_starts(system.partitions, &IslandPartition::equality_start, &IslandPartition::num_equality);
  place_rows(system.partitions, &IslandPartition::unilateral_start, &IslandPartition::num_unilateral,
             data.unilateral_new_to_old, data.unilateral_old_to_new);
  place_rows(system.partitions, &IslandPartition::equality_start, &IslandPartition::num_equality,
             data.equality_new_to_old, data.equality_old_to_new);

  if (system.partitions.size() == 1) {
    take_warm_starts_in_place(data, system);
  } else {
    gather_initial_impulses(data.unilateral_buffer.initial_impulses, data.unilateral_new_to_old, system.lambda);
    gather_initial_impulses(data.equality_buffer.initial_impulses, data.equality_new_to_old, system.eq_lambda);
  }

  write_rows(in, data, data.dof_to_island);
}

}  // namespace

void assemble_island_system(const IslandSystemInputs& in, ConstraintData& data) {
  // A refill writes values only: one that faults leaves the kept structure as it was.
  if (refill_kept_assembly(in, data)) return;
  // Marked as no assembly until this one ends: one that faults keeps nothing.
  data.assembled_layout_id = 0;
  assemble_whole(in, data);
  // Copied into the kept arrays' storage: a warm step allocates nothing.
  data.assembled_dampers = in.damping;
  data.assembled_damper_groups = in.mass_groups;
  data.system.structure_id = IslandedDynamicSystem::new_structure_id();
  data.assembled_layout_id = in.hierarchy.layout_id();
}

}  // namespace tarvensim_core::pipeline::constraints
