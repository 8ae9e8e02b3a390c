#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_builder.hpp"

#include "pipeline/constraints/island/island_lookup.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

namespace {

// The members below are exported from the module and so may not inline into one
// another; these do, into every row of `add_unit_rows`.

[[gnu::always_inline]] inline std::uint64_t group_of(const ImplicitDampingForceBuilder& builder, std::uint64_t dof) {
  return constraints::island::island_articulation_of_dof(builder.scene, builder.hierarchy, dof).group;
}

[[gnu::always_inline]] inline std::uint64_t close(ImplicitDampingForces& forces,
                                                  MassGroupToDampingForces& mass_groups, std::uint64_t group,
                                                  float value) {
  forces.row_offsets.push_back(forces.coefficients.size());
  const std::uint64_t row = forces.damping.size();
  forces.damping.push_back(value);
  mass_groups.add(group, row);
  return row;
}

}  // namespace

void ImplicitDampingForceBuilder::add_unit_rows(std::uint64_t first_dof, std::uint64_t count, float value) {
  static_assert(1.0f > kCoefficientThreshold);
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t dof = first_dof + k;
    const std::uint64_t group = group_of(*this, dof);
    forces.dof_indices.push_back(dof);
    forces.coefficients.push_back(1.0f);
    close(forces, mass_groups, group, value);
  }
}

std::uint64_t ImplicitDampingForceBuilder::group_of_dof(std::uint64_t dof) const { return group_of(*this, dof); }

std::uint64_t ImplicitDampingForceBuilder::close_row(std::uint64_t group, float value) {
  return close(forces, mass_groups, group, value);
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
