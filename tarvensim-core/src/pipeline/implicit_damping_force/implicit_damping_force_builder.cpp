#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_builder.hpp"

#include <span>

#include "pipeline/constraints/island/island_lookup.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

namespace {

using constraints::island::DofEntryMaps;

// The members below are exported from the module and so may not inline into one
// another; these do, into every row of `add_unit_rows`.

[[gnu::always_inline]] inline std::uint64_t close(ImplicitDampingForces& forces,
                                                  MassGroupToDampingForces& mass_groups, std::uint64_t group,
                                                  float value) {
  forces.row_offsets.push_back(forces.coefficients.size());
  const std::uint64_t row = forces.damping.size();
  forces.damping.push_back(value);
  mass_groups.add(group, row);
  return row;
}

/// The unit rows of DOFs first_dof … first_dof + count − 1 with value `value`.
[[gnu::always_inline]] inline void append_unit_rows(ImplicitDampingForces& forces,
                                                    MassGroupToDampingForces& mass_groups,
                                                    const DofEntryMaps& maps,
                                                    std::uint64_t first_dof, std::uint64_t count, float value) {
  static_assert(1.0f > ImplicitDampingForceBuilder::kCoefficientThreshold);
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t dof = first_dof + k;
    const std::uint64_t group = maps.entry_of(dof).group;
    forces.dof_indices.push_back(dof);
    forces.coefficients.push_back(1.0f);
    close(forces, mass_groups, group, value);
  }
}

}  // namespace

void ImplicitDampingForceBuilder::add_unit_rows(std::uint64_t first_dof, std::uint64_t count, float value) {
  append_unit_rows(forces, mass_groups, DofEntryMaps(scene, hierarchy), first_dof, count, value);
}

void ImplicitDampingForceBuilder::add_joint_unit_rows(std::span<const model::joint::LowJoint> joints,
                                                      std::span<const float> dampings) {
  // A model without joint damping does no more than the scan for the first damped
  // joint. From it on the rows are counted first, and every array grows once.
  std::size_t first_joint = 0;
  while (first_joint < joints.size() && !(dampings[first_joint] > 0.0f)) ++first_joint;
  if (first_joint == joints.size()) return;
  std::uint64_t rows = 0;
  for (std::size_t j = first_joint; j < joints.size(); ++j) {
    if (dampings[j] > 0.0f) rows += joints[j].vel_count();
  }
  const DofEntryMaps maps(scene, hierarchy);
  const std::uint64_t first_row = forces.damping.size();
  const std::uint64_t first_entry = forces.coefficients.size();
  const std::uint64_t first_node = mass_groups.nodes.size();
  forces.damping.resize(first_row + rows);
  forces.dof_indices.resize(first_entry + rows);
  // Each row's one coefficient, 1, and its end are known before any group is looked up.
  forces.coefficients.resize(first_entry + rows, 1.0f);
  forces.row_offsets.resize(first_row + 1 + rows);
  std::uint64_t* const end_of = forces.row_offsets.data() + first_row + 1;
  for (std::uint64_t r = 0; r < rows; ++r) end_of[r] = first_entry + r + 1;
  mass_groups.nodes.resize(first_node + rows);
  // The arrays' starts held in locals: a store through one of them could change a
  // vector's own pointers, for all the compiler knows, and each was read again per row.
  float* const damping_of = forces.damping.data() + first_row;
  std::uint64_t* const dof_of = forces.dof_indices.data() + first_entry;
  MassGroupToDampingForces::Node* const nodes = mass_groups.nodes.data();
  const std::span<MassGroupToDampingForces::GroupList> lists = mass_groups.group_lists;
  // The group of the last row and that group's list with its last node, held across
  // rows: a group's rows mostly follow one another, and the list's end stored and read
  // back for every row chained each row to the one before through memory. The held end
  // goes back into its list on a change of group, at the end and on a fault. The group
  // is the last row's while the articulation is (an articulation has one entry), so
  // the entry is looked up, and its group checked, once per run of an articulation.
  std::uint64_t articulation = 0;
  std::uint64_t group = MassGroupToDampingForces::kNone;
  MassGroupToDampingForces::GroupList* list = nullptr;
  std::uint64_t last = MassGroupToDampingForces::kNone;
  std::uint64_t k = 0;
  try {
    for (std::size_t j = first_joint; j < joints.size(); ++j) {
      const float damping = dampings[j];
      if (!(damping > 0.0f)) continue;
      const std::uint64_t first_dof = joints[j].dof_vel_start;
      const std::uint64_t count = joints[j].vel_count();
      for (std::uint64_t d = 0; d < count; ++d, ++k) {
        const std::uint64_t row_articulation = maps.articulation_of(first_dof + d);
        if (list == nullptr || row_articulation != articulation) {
          const std::uint64_t row_group = maps.entry_of_articulation(row_articulation).group;
          if (row_group >= lists.size()) mass_groups.group_out_of_range(row_group);
          articulation = row_articulation;
          if (row_group != group) {
            if (list != nullptr) list->last = last;
            group = row_group;
            list = &lists[group];
            last = list->last;
          }
        }
        dof_of[k] = first_dof + d;
        damping_of[k] = damping;
        // Into the grown node array, the list's end held.
        const std::uint64_t node = first_node + k;
        nodes[node] = {first_row + k, MassGroupToDampingForces::kNone};
        MassGroupToDampingForces::link_node(nodes, list->first, last, node);
      }
    }
    if (list != nullptr) list->last = last;
  } catch (...) {
    // The rows before the faulting one stay, as `add_unit_rows` row by row leaves them.
    if (list != nullptr) list->last = last;
    forces.damping.resize(first_row + k);
    forces.dof_indices.resize(first_entry + k);
    forces.coefficients.resize(first_entry + k);
    forces.row_offsets.resize(first_row + 1 + k);
    mass_groups.nodes.resize(first_node + k);
    throw;
  }
}

std::uint64_t ImplicitDampingForceBuilder::group_of_dof(std::uint64_t dof) const {
  return DofEntryMaps(scene, hierarchy).entry_of(dof).group;
}

std::uint64_t ImplicitDampingForceBuilder::close_row(std::uint64_t group, float value) {
  return close(forces, mass_groups, group, value);
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
