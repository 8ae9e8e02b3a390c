/*
 * Derives an actuator from an oriented joint edge. A force drive with stiffness becomes a position
 * actuator, one with only damping a velocity actuator, and anything else a motor. The force limit
 * applies to all three, while the joint limits serve as control range for the position actuator
 * alone.
 */
#include <fmt/format.h>

#include "joint/unlimited.hpp"
#include "tarven_utils/fault.hpp"
#include "usd2vsd_rs/joint/orient.hpp"

namespace usd2vsd_rs::joint {
namespace {

using velkora_scene_descriptor::physics::Range;
namespace actuator = velkora_scene_descriptor::actuator;

using limits::kInf;

// Callers must pass ordered bounds, as a failed check is not a recoverable error here.
Range ordered_range(float lower, float upper) {
  auto range = Range::checked(lower, upper);
  tarven_utils::check(range.has_value(), "range bounds are ordered");
  return *range;
}

/// The joint limits as a control range; none when both sides are unlimited.
std::optional<Range> limit_range(const graph::JointEdge& edge) {
  float lower = edge.lower_limit.value_or(-kInf);
  float upper = edge.upper_limit.value_or(kInf);
  // Crossed limits give no range rather than tripping the check in ordered_range. A single limit
  // leaves the other side infinite: a lower limit of −1 alone gives [−1, ∞].
  if (lower > upper) return std::nullopt;
  if (lower == -kInf && upper == kInf) return std::nullopt;
  return ordered_range(lower, upper);
}

}  // namespace

actuator::Actuator tree_joint_actuator(const graph::JointEdge& edge) {
  // Revolute drive gains are per degree; the actuator's are per radian.
  const float scale = edge.kind == graph::JointEdgeKind::Revolute ? 0.017453292f : 1.0f;
  const float stiffness = edge.stiffness.value_or(0.0f);
  const float damping = edge.damping.value_or(0.0f);
  std::optional<Range> force_range;
  if (edge.max_force) force_range = ordered_range(-*edge.max_force, *edge.max_force);

  actuator::Actuator out;
  out.name = fmt::format("{}_actuator", edge.joint);
  out.target = actuator::JointTarget{edge.joint};
  out.gear = {1, 0, 0, 0, 0, 0};
  out.forcerange = force_range;
  bool force_drive = !edge.drive_type || *edge.drive_type == "force";
  // A drive without a type counts as a force drive. For a revolute joint a stiffness of 10 per
  // degree becomes a kp of about 573 per radian.
  if (force_drive && stiffness > 0) {
    out.actuator_type = actuator::Position{actuator::PositionParam{
        .kp = stiffness / scale, .damping_value = damping / scale, .damping_type = actuator::DampingType::Kv,
        .timeconst = 0.0f}};
    out.ctrlrange = limit_range(edge);
  } else if (force_drive && damping > 0) {
    out.actuator_type = actuator::Velocity{.kv = damping / scale};
  } else {
    out.actuator_type = actuator::Motor{};
    out.ctrlrange = force_range;
  }
  return out;
}

}  // namespace usd2vsd_rs::joint
