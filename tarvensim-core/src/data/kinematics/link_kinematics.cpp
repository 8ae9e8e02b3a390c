#include "tarvensim_core/data/kinematics/link_kinematics.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::data::kinematics {

LinkKinematics::LinkKinematics(std::uint64_t link_count)
    : parent_transforms(link_count), link_velocities(link_count), joint_velocities(link_count) {}

LinkKinematics::MotionVector LinkKinematics::get_link_velocity_base(std::span<const MotionVector> velocities,
                                                                    std::uint64_t link,
                                                                    const GlobalTransforms& transforms) {
  if (link >= velocities.size() || link >= transforms.transforms.size()) {
    tarven_utils::fault(fmt::format("link index {} out of range ({} velocities, {} transforms)", link,
                                    velocities.size(), transforms.transforms.size()));
  }
  const auto& [e, r] = transforms.transforms[link];
  const Eigen::Vector3f omega = e.transpose() * velocities[link].angular();
  const Eigen::Vector3f v = e.transpose() * velocities[link].linear();
  return MotionVector::from_parts(omega, v + r.cross(omega));
}

}  // namespace tarvensim_core::data::kinematics
