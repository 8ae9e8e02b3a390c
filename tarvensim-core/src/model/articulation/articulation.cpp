#include "tarvensim_core/model/articulation/articulation.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::model::articulation {

Articulation::Articulation(std::span<const link::Link> links, const joint::JointSet& joints, std::uint64_t link_start,
                           std::uint64_t link_count, std::uint64_t mass_matrix_offset, bool has_acc_damping)
    : link_start(link_start), link_count(link_count), mass_matrix_offset(mass_matrix_offset),
      has_acc_damping(has_acc_damping) {
  if (link_count == 0 || link_start > links.size() || link_count > links.size() - link_start) {
    tarven_utils::fault(fmt::format("articulation links {}..{} out of range ({})", link_start,
                                    link_start + link_count, links.size()));
  }
  const auto joint_of = [&](std::uint64_t link) -> const joint::LowJoint& {
    const std::uint64_t j = links[link].joint;
    if (j >= joints.size()) {
      tarven_utils::fault(fmt::format("joint index {} of link {} out of range ({})", j, link, joints.size()));
    }
    return joints[j];
  };

  const joint::LowJoint& first = joint_of(link_start);
  joint_start = links[link_start].joint;
  joint_count = link_count;
  dof_start = first.dof_vel_start;
  dof_count = 0;
  for (std::uint64_t i = link_start; i < link_start + link_count; ++i) dof_count += joint_of(i).vel_count();

  dof_parents.assign(dof_count, std::nullopt);
  link_dof_ranges.reserve(link_count);
  std::uint64_t local_start = 0;
  for (std::uint64_t i = link_start; i < link_start + link_count; ++i) {
    const joint::LowJoint& joint = joint_of(i);
    const std::uint64_t l = joint.dof_vel_start - dof_start;
    const std::uint64_t n = joint.vel_count();
    if (joint.dof_vel_start < dof_start || l + n > dof_count) {
      tarven_utils::fault(fmt::format("degrees of freedom of link {} lie outside its articulation", i));
    }
    // A joint's first degree of freedom hangs from the last one of its parent
    // link's joint; the world has none.
    const std::optional<std::uint64_t>& parent = links[i].parent;
    if (parent && *parent != 0) {
      if (*parent < link_start || *parent >= i) {
        tarven_utils::fault(fmt::format("parent link {} of link {} lies outside the articulation's links {}..{}",
                                        *parent, i, link_start, i));
      }
      const joint::LowJoint& parent_joint = joint_of(*parent);
      dof_parents[l] = parent_joint.dof_vel_start - dof_start + parent_joint.vel_count() - 1;
    }
    // Inside a three-degree-of-freedom joint each one hangs from the previous.
    for (std::uint64_t k = 1; k < n; ++k) dof_parents[l + k] = l + k - 1;
    link_dof_ranges.emplace_back(local_start, local_start + n);
    local_start += n;
  }
}

}  // namespace tarvensim_core::model::articulation
