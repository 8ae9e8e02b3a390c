/*
 * Gives the always-inline packet functions ordinary callable forms that store their results in
 * plain spatial types, and holds the fault that both switches over the joint kind fall through to.
 */
#include "tarvensim_core/algorithm/joint_motion.hpp"

#include <fmt/core.h>

#include "algorithm/joint_packets.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::forward_kinematics {

using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;
using velkora_math::spatial::transform::PluckerTransform;

void joint_packets::fault_unknown_kind(const model::joint::LowJoint& joint) {
  // The kind matched no case of the switches, so only its number can be printed.
  tarven_utils::fault(fmt::format("unknown joint kind {}", static_cast<int>(joint.kind)));
}

// q must hold one entry for a hinge or slide, three for a translation and four for a spherical
// joint, whose quaternion has its scalar part last.
PluckerTransform joint_transform(const model::joint::LowJoint& joint, std::span<const float> q) {
  PluckerTransform x;
  joint_packets::joint_transform(joint, q).write_to(x);
  return x;
}

SpatialVector<Motion> joint_velocity(const model::joint::LowJoint& joint, std::span<const float> qd) {
  return joint_packets::joint_velocity(joint, qd).to_vector();
}

}  // namespace tarvensim_core::algorithm::forward_kinematics
