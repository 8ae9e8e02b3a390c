#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void MassGroupToDampingForces::reset(std::uint64_t group_count) {
  nodes.clear();
  group_lists.assign(group_count, GroupList{});
}

void MassGroupToDampingForces::add(std::uint64_t group, std::uint64_t row) {
  list_of(group);  // checks the group
  const std::uint64_t node = nodes.size();
  nodes.push_back({row, kNone});
  GroupList& list = group_lists[group];
  if (list.last == kNone) {
    list.first = node;
  } else {
    nodes[list.last].next = node;
  }
  list.last = node;
}

const MassGroupToDampingForces::GroupList& MassGroupToDampingForces::list_of(std::uint64_t group) const {
  if (group >= group_lists.size()) {
    tarven_utils::fault(fmt::format("effective-mass group {} out of range ({})", group, group_lists.size()));
  }
  return group_lists[group];
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
