#pragma once

// Where a link sits with every joint at zero: the origins of the joints from its
// root down to it, composed.

#include <map>
#include <string>

#include <Eigen/Geometry>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::world {

/// A link's pose in the frame of its tree's root link.
struct RestPlacement {
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
};

/// T(link) = T(parent) · T(origin of the joint carrying the link), the root's own T the
/// identity. `joints_by_child` maps each child link to the joint carrying it; the joints
/// form no cycle (`check_joint_links`).
RestPlacement rest_placement(const std::string& link, const std::map<std::string, const urdf::Joint*>& joints_by_child);

}  // namespace urdf2vsd::convert::world
