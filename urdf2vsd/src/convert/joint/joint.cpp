#include "urdf2vsd/convert/joint.hpp"

#include <limits>

#include <tarven_log/log.hpp>

namespace urdf2vsd::convert::joint {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::physics::Range;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

std::expected<Range, std::string> position_limit(const urdf::Joint& joint) {
  if (joint.type == urdf::JointType::Continuous || joint.limit.lower == joint.limit.upper) return Range{-inf, inf};
  return Range::checked(static_cast<float>(joint.limit.lower), static_cast<float>(joint.limit.upper));
}

std::expected<Range, std::string> force_limit(const urdf::Joint& joint) {
  if (joint.limit.effort == 0.0) return Range{-inf, inf};
  const float effort = static_cast<float>(joint.limit.effort);
  // A negative or NaN effort makes an empty or unordered range and is refused.
  return Range::checked(-effort, effort);
}

void warn_unmodelled(const urdf::Joint& joint) {
  constexpr const char* target = "urdf2vsd::convert::joint";
  if (joint.limit.velocity != 0.0) TARVEN_LOG_WARN(target, "joint velocity limit is not supported yet");
  if (joint.calibration) TARVEN_LOG_WARN(target, "joint calibration is not supported yet");
  if (joint.mimic) TARVEN_LOG_WARN(target, "joint mimic is not supported yet");
  if (joint.safety_controller) TARVEN_LOG_WARN(target, "joint safety controller is not supported yet");
}

}  // namespace

std::expected<std::optional<Joint>, std::string> compile_joint(const urdf::Joint& joint) {
  JointType type = JointType::Revolute;
  switch (joint.type) {
    case urdf::JointType::Fixed:
    case urdf::JointType::Floating: return std::optional<Joint>();
    case urdf::JointType::Planar:
      TARVEN_LOG_WARN("urdf2vsd::convert::joint", "{} joint is not supported yet, will be ignored",
                      urdf::type_name(joint.type));
      return std::optional<Joint>();
    case urdf::JointType::Revolute:
    case urdf::JointType::Continuous: type = JointType::Revolute; break;
    case urdf::JointType::Prismatic: type = JointType::Slide; break;
    case urdf::JointType::Spherical: type = JointType::Ball; break;
  }
  auto pos_limit = position_limit(joint);
  if (!pos_limit) return std::unexpected(pos_limit.error());
  auto actuator_force_limit = force_limit(joint);
  if (!actuator_force_limit) return std::unexpected(actuator_force_limit.error());
  warn_unmodelled(joint);

  Joint result;
  result.name = joint.name;
  result.type_ = type;
  result.pos = Eigen::Vector3f::Zero();
  result.axis = joint.axis.cast<float>();
  result.pos_limit = *pos_limit;
  // Default impedance spring: k 2500, d 100, impedance (0.9, 0.95, 0.001, 0.5, 2).
  result.limit_force = vsd::force::ImpedanceModel{vsd::force::ImpedanceSpring{}};
  result.actuator_force_limit = *actuator_force_limit;
  result.friction_damping = vsd::force::ImpedanceDamping{100.0f, 0.0f};
  if (joint.dynamics) {
    result.friction_loss = static_cast<float>(joint.dynamics->friction);
    result.spring_damper = vsd::force::SpringDamper{
        vsd::force::CoeffStiffnessDamping{vsd::force::StiffnessDamping{0.0f, static_cast<float>(joint.dynamics->damping)}},
        0.0f};
  }
  return std::optional<Joint>(std::move(result));
}

}  // namespace urdf2vsd::convert::joint
