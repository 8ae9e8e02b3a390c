/*
 * Composes each link's local pose with its parent's accumulated pose in a single forward pass over
 * the links.
 */
#include "tarvensim_hl/compute/link_poses.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_hl::compute {

std::vector<model::Pose> compute_link_poses(const model::apparent::ApparentModel& apparent) {
  std::vector<model::Pose> poses;
  poses.reserve(apparent.links.size());
  for (std::uint64_t i = 0; i < apparent.links.size(); ++i) {
    const auto& link = apparent.links[i];
    model::Pose base;
    if (link.parent) {
      // The parent's pose must already be in the vector, so a parent index not below the child's
      // is a fault; parentless links start from the default pose.
      if (*link.parent >= i) tarven_utils::fault(fmt::format("parent link {} does not precede link {}", *link.parent, i));
      base = poses[*link.parent];
    }
    poses.push_back(base * model::Pose{link.local_rotation, link.local_translation});
  }
  return poses;
}

}  // namespace tarvensim_hl::compute
