/*
 * Composes joint origins from a link up to its root to get the link's rest pose. The sum is kept
 * in double and narrowed to float once at the end.
 */
#include "convert/rest_placement.hpp"

#include "urdf2vsd/convert/geom.hpp"

namespace urdf2vsd::convert::world {

RestPlacement rest_placement(const std::string& link, const std::map<std::string, const urdf::Joint*>& joints_by_child) {
  // Walked up from the link: each parent's origin is applied on the left.
  Eigen::Isometry3d placement = Eigen::Isometry3d::Identity();
  // Stops at the first link that no joint carries; for a root that is at once, giving the
  // identity. Unrotated offsets of 1 and 2 along x give 3.
  for (auto joint = joints_by_child.find(link); joint != joints_by_child.end();
       joint = joints_by_child.find(joint->second->parent)) {
    const urdf::Pose& origin = joint->second->origin;
    Eigen::Isometry3d step = Eigen::Isometry3d::Identity();
    step.translate(origin.xyz);
    step.rotate(geom::rotation_of(origin.rpy).cast<double>());
    placement = step * placement;
  }
  RestPlacement rest;
  rest.translation = placement.translation().cast<float>();
  rest.rotation = Eigen::Quaternionf(placement.rotation().cast<float>()).normalized();
  return rest;
}

}  // namespace urdf2vsd::convert::world
