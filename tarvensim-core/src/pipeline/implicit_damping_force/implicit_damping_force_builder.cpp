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

void ImplicitDampingForceBuilder::add_joint_unit_rows(const JointDamperRows& rows) {
  const std::uint64_t count = rows.dofs.size();
  if (count == 0) return;
  const DofEntryMaps maps(scene, hierarchy);
  const std::uint64_t first_row = forces.damping.size();
  const std::uint64_t first_entry = forces.coefficients.size();
  const std::uint64_t first_node = mass_groups.nodes.size();
  // Every array grows once; a row's DOF and damping are copied whole, its one
  // coefficient, 1, and its end are known before any group is looked up.
  forces.damping.insert(forces.damping.end(), rows.dampings.begin(), rows.dampings.end());
  forces.dof_indices.insert(forces.dof_indices.end(), rows.dofs.begin(), rows.dofs.end());
  forces.coefficients.resize(first_entry + count, 1.0f);
  forces.row_offsets.resize(first_row + 1 + count);
  std::uint64_t* const end_of = forces.row_offsets.data() + first_row + 1;
  for (std::uint64_t r = 0; r < count; ++r) end_of[r] = first_entry + r + 1;
  mass_groups.nodes.resize(first_node + count);
  MassGroupToDampingForces::Node* const nodes = mass_groups.nodes.data() + first_node;
  const std::span<MassGroupToDampingForces::GroupList> lists = mass_groups.group_lists;
  // A run's rows share an articulation and so a group: the group is looked up and
  // checked once a run, the run's nodes chained in order and linked after its list's end.
  std::uint64_t begin = 0;
  try {
    for (const JointDamperRows::Run& run : rows.runs) {
      const std::uint64_t group = maps.entry_of_articulation(run.articulation).group;
      if (group >= lists.size()) mass_groups.group_out_of_range(group);
      for (std::uint64_t k = begin; k < run.end; ++k) nodes[k] = {first_row + k, first_node + k + 1};
      nodes[run.end - 1].next = MassGroupToDampingForces::kNone;
      MassGroupToDampingForces::GroupList& list = lists[group];
      MassGroupToDampingForces::link_node(mass_groups.nodes.data(), list.first, list.last, first_node + begin);
      list.last = first_node + run.end - 1;
      begin = run.end;
    }
  } catch (...) {
    // The runs before the faulting one stay, as `add_unit_rows` row by row leaves them.
    forces.damping.resize(first_row + begin);
    forces.dof_indices.resize(first_entry + begin);
    forces.coefficients.resize(first_entry + begin);
    forces.row_offsets.resize(first_row + 1 + begin);
    mass_groups.nodes.resize(first_node + begin);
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
