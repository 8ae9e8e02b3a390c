#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_builder.hpp"

#include "pipeline/constraints/island/island_lookup.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

std::uint64_t ImplicitDampingForceBuilder::group_of_dof(std::uint64_t dof) const {
  return constraints::island::island_articulation_of_dof(scene, hierarchy, dof).group;
}

std::uint64_t ImplicitDampingForceBuilder::close_row(std::uint64_t group, float value) {
  forces.row_offsets.push_back(forces.coefficients.size());
  const std::uint64_t row = forces.damping.size();
  forces.damping.push_back(value);
  mass_groups.add(group, row);
  return row;
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
