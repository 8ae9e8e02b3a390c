/*
 * Expresses a joint kept out of the link tree as a weld constraint between its two bodies, or
 * between one body and the world. The side that becomes link_a must have a body, so the sides swap
 * when body0 is unset.
 */
#include <Eigen/Geometry>

#include "usd2vsd_rs/joint/joint_scan.hpp"

namespace usd2vsd_rs::joint {
namespace {

using velkora_scene_descriptor::constraint::EqualityWeld;
using velkora_scene_descriptor::constraint::WeldLinkAnchor;

struct WeldSide {
  std::optional<std::string> body;
  // Refers into the joint, so a side must not outlive it.
  const std::array<double, 3>& pos;
  const std::array<double, 4>& rot_wxyz;
};

Eigen::Quaternionf normalised_rotation(const std::array<double, 4>& wxyz) {
  return Eigen::Quaternionf(static_cast<float>(wxyz[0]), static_cast<float>(wxyz[1]), static_cast<float>(wxyz[2]),
                            static_cast<float>(wxyz[3]))
      .normalized();
}

}  // namespace

EqualityWeld excluded_joint_weld(const velkora_usd_scene::UsdPhysicsJoint& joint) {
  WeldSide side0{joint.body0, joint.local_pos0, joint.local_rot0};
  WeldSide side1{joint.body1, joint.local_pos1, joint.local_rot1};
  // At least one body must be set, as link_a dereferences it; scan_joints checks this before
  // calling.
  const WeldSide& a = joint.body0 ? side0 : side1;
  const WeldSide& b = joint.body0 ? side1 : side0;

  Eigen::Vector3f pos_a = Eigen::Vector3d(a.pos[0], a.pos[1], a.pos[2]).cast<float>();
  // The conjugate is the inverse only for unit quaternions, hence the normalising. Equal local
  // rotations give the identity.
  Eigen::Quaternionf relative = normalised_rotation(a.rot_wxyz) * normalised_rotation(b.rot_wxyz).conjugate();

  EqualityWeld weld;
  weld.name = joint.path;
  weld.active = true;
  weld.spring.spring = {.k = 2500.0f, .d = 100.0f};
  weld.spring.impedance = {.d0 = 1.0f, .dmax = 1.0f, .width = 0.001f, .middle = 0.5f, .power = 2.0f};
  // The anchor is b's local position, while the pose starts with a's, followed by the rotation
  // with w first.
  weld.weld_type = WeldLinkAnchor{
      .link_a = *a.body,
      .link_b = b.body,
      .anchor = Eigen::Vector3d(b.pos[0], b.pos[1], b.pos[2]).cast<float>(),
      .relative_pose = std::array<float, 7>{pos_a.x(), pos_a.y(), pos_a.z(), relative.w(), relative.x(), relative.y(),
                                            relative.z()},
      .torque_scale = 1.0f,
  };
  return weld;
}

}  // namespace usd2vsd_rs::joint
