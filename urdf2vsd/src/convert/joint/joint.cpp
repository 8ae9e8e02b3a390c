/*
 * Translates one URDF joint into a scene joint. The joint type is settled first, and types that
 * yield no joint leave early with an empty optional, which is a success and not an error. For the
 * rest the limits are checked, features that are not carried over are logged, and the scene joint
 * is filled in single precision. Only a bad position range makes the compile fail.
 */
#include "urdf2vsd/convert/joint.hpp"

#include <limits>

#include <fmt/core.h>

#include <tarven_log/log.hpp>

namespace urdf2vsd::convert::joint {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::physics::Range;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

constexpr const char* kTarget = "urdf2vsd::convert::joint";

// Equal bounds count as no limit whatever their value: 0 and 0, or 0.5 and 0.5, both give (-inf,
// inf). The comparison is made in double, before the bounds are narrowed to float.
std::expected<Range, std::string> position_limit(const urdf::Joint& joint) {
  if (joint.type == urdf::JointType::Continuous || joint.limit.lower == joint.limit.upper) return Range{-inf, inf};
  auto range = Range::checked(static_cast<float>(joint.limit.lower), static_cast<float>(joint.limit.upper));
  if (!range) {
    return std::unexpected(fmt::format("{}: joint `{}` has <limit> lower `{}` above upper `{}` at line: {}",
                                       range.error(), joint.name, joint.limit.lower, joint.limit.upper, joint.line));
  }
  return range;
}

/// Exporters write "no limit" as an effort of 0 or a negative one (-1 most often).
Range force_limit(const urdf::Joint& joint) {
  // The negated test also sends NaN to the unlimited range, which a plain "<= 0" would not. An
  // effort of 50 gives (-50, 50).
  if (!(joint.limit.effort > 0.0)) return Range{-inf, inf};
  const float effort = static_cast<float>(joint.limit.effort);
  return Range{-effort, effort};
}

// Only logs; the joint is still compiled without these features. It is called after the position
// limit has passed, so a refused joint raises none of these warnings.
void warn_unmodelled(const urdf::Joint& joint) {
  constexpr const char* target = kTarget;
  // A velocity of 0 or below is no limit, as for the effort.
  // The joint's name rides along as a field, so that folded repeats can list the joints.
  const std::string& name = joint.name;
  if (joint.limit.velocity > 0.0) {
    TARVEN_LOG_WARN_WITH(target, ("joint", name), "joint velocity limit is not supported yet");
  }
  if (joint.calibration) TARVEN_LOG_WARN_WITH(target, ("joint", name), "joint calibration is not supported yet");
  if (joint.mimic) TARVEN_LOG_WARN_WITH(target, ("joint", name), "joint mimic is not supported yet");
  if (joint.safety_controller) {
    TARVEN_LOG_WARN_WITH(target, ("joint", name), "joint safety controller is not supported yet");
  }
}

}  // namespace

std::expected<std::optional<Joint>, std::string> compile_joint(const urdf::Joint& joint) {
  JointType type = JointType::Revolute;
  switch (joint.type) {
    // No joint is returned, so finish_link adds none and the child link stays rigidly attached to
    // its parent at the joint's origin.
    case urdf::JointType::Fixed: return std::optional<Joint>();
    case urdf::JointType::Floating:
      // A floating joint frees its child (`freed_links`) unless `world` is some joint's child.
      TARVEN_LOG_WARN(kTarget,
                      "floating joint `{}` at line: {} is welded: a link floats freely only when no joint has "
                      "the link `world` as its child",
                      joint.name, joint.line);
      return std::optional<Joint>();
    case urdf::JointType::Planar:
      TARVEN_LOG_WARN(kTarget, "{} joint is not supported yet, will be ignored",
                      urdf::type_name(joint.type));
      return std::optional<Joint>();
    case urdf::JointType::Revolute:
    case urdf::JointType::Continuous: type = JointType::Revolute; break;
    case urdf::JointType::Prismatic: type = JointType::Slide; break;
    case urdf::JointType::Spherical: type = JointType::Ball; break;
  }
  auto pos_limit = position_limit(joint);
  if (!pos_limit) return std::unexpected(pos_limit.error());
  warn_unmodelled(joint);

  Joint result;
  result.name = joint.name;
  result.type_ = type;
  // The URDF joint frame coincides with the child link's frame, and finish_link has already put
  // the origin into the link's pose, so the joint sits at zero within the link.
  result.pos = Eigen::Vector3f::Zero();
  result.axis = joint.axis.cast<float>();
  result.pos_limit = *pos_limit;
  // Default impedance spring: k 2500, d 100, impedance (0.9, 0.95, 0.001, 0.5, 2).
  result.limit_force = vsd::force::ImpedanceModel{vsd::force::ImpedanceSpring{}};
  result.actuator_force_limit = force_limit(joint);
  result.friction_damping = vsd::force::ImpedanceDamping{100.0f, 0.0f};
  // Without a dynamics element, friction loss and spring damper keep the defaults of Joint. With
  // one, the stiffness is set to 0, so the damping acts without a spring pulling back.
  if (joint.dynamics) {
    result.friction_loss = static_cast<float>(joint.dynamics->friction);
    result.spring_damper = vsd::force::SpringDamper{
        vsd::force::CoeffStiffnessDamping{vsd::force::StiffnessDamping{0.0f, static_cast<float>(joint.dynamics->damping)}},
        0.0f};
  }
  return std::optional<Joint>(std::move(result));
}

}  // namespace urdf2vsd::convert::joint
