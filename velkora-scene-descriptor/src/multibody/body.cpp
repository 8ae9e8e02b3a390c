/*
 * Checks that a body moves in one way only: free, mocap, or by joints in its base link. Joints on
 * descendant links are not considered.
 */
#include "velkora_scene_descriptor/multibody/body.hpp"

namespace velkora_scene_descriptor::multibody::body {

std::expected<void, std::string> Body::validate() const {
  const bool base_has_joints = !link.joints.empty();
  if (free && base_has_joints) {
    return std::unexpected(std::string("Free body should not have joints in the base link."));
  }
  if (mocap && (free || base_has_joints)) {
    return std::unexpected(std::string("Mocap body should not be free or have joints in the base link."));
  }
  return {};
}

}  // namespace velkora_scene_descriptor::multibody::body
