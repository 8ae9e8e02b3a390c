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
  // The maps are taken at the first damped joint: a model without joint damping
  // does no more than the scan.
  std::size_t j = 0;
  while (j < joints.size() && !(dampings[j] > 0.0f)) ++j;
  if (j == joints.size()) return;
  const DofEntryMaps maps(scene, hierarchy);
  for (; j < joints.size(); ++j) {
    const float damping = dampings[j];
    if (!(damping > 0.0f)) continue;
    append_unit_rows(forces, mass_groups, maps, joints[j].dof_vel_start, joints[j].vel_count(), damping);
  }
}

std::uint64_t ImplicitDampingForceBuilder::group_of_dof(std::uint64_t dof) const {
  return DofEntryMaps(scene, hierarchy).entry_of(dof).group;
}

std::uint64_t ImplicitDampingForceBuilder::close_row(std::uint64_t group, float value) {
  return close(forces, mass_groups, group, value);
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
