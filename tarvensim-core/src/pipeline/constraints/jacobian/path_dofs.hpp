#pragma once

#include <cstdint>
#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

/// Calls `visit(dof)` for every degree of freedom moving the links of `path`:
/// the links from the last path element (nearest the root) to the first, each
/// joint's degrees of freedom ascending.
template <class Visit>
void for_each_path_dof(const model::scene::LowPhyScene& scene, const utils::LinkTraversalPath& path, Visit&& visit) {
  for (auto link = path.links.rbegin(); link != path.links.rend(); ++link) {
    if (*link >= scene.links.size()) {
      tarven_utils::fault(fmt::format("link index {} out of range ({})", *link, scene.links.size()));
    }
    const std::uint64_t joint = scene.links[*link].joint;
    if (joint >= scene.joints.size()) {
      tarven_utils::fault(fmt::format("joint index {} out of range ({})", joint, scene.joints.size()));
    }
    const model::joint::LowJoint& low_joint = scene.joints[joint];
    for (std::uint64_t k = 0; k < low_joint.vel_count(); ++k) visit(low_joint.dof_vel_start + k);
  }
}

/// values[dof], faulting when the degree of freedom lies beyond the slice.
inline float& slice_entry(std::span<float> values, std::uint64_t dof) {
  if (dof >= values.size()) {
    tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, values.size()));
  }
  return values[dof];
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
