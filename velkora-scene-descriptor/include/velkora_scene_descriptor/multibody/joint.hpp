#pragma once

// How a link moves relative to its parent.

#include <cstdint>
#include <optional>
#include <string>

#include <Eigen/Core>

#include "velkora_scene_descriptor/force/constraint_force_model.hpp"
#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::multibody::joint {

enum class JointType : std::uint8_t {
  /// Rotation about `axis`: 1 position and 1 velocity coordinate.
  Revolute = 0,
  /// Translation along `axis`: 1 and 1.
  Slide = 1,
  /// Three rotational degrees of freedom; its position is a unit quaternion: 4 and 3.
  Ball = 2,
};

constexpr auto serde_declaration(std::type_identity<JointType>) {
  return serde::unit_enum<JointType>("JointType", "Revolute", "Slide", "Ball");
}

/// Number of position coordinates of a joint of this type.
constexpr std::size_t num_dof_pos(JointType type) { return type == JointType::Ball ? 4 : 1; }

/// Number of velocity coordinates of a joint of this type.
constexpr std::size_t num_dof_vel(JointType type) { return type == JointType::Ball ? 3 : 1; }

/// One joint connecting a link to its parent.
struct Joint {
  /// Actuators, sensors, tendons and equality constraints refer to the joint by it.
  std::optional<std::string> name;
  JointType type_ = JointType::Revolute;
  /// In the parent (body) frame, for revolute and slide joints; not normalised.
  Eigen::Vector3f axis = Eigen::Vector3f::Zero();
  /// Reference position or angle (revolute and slide joints only).
  float ref_ = 0.0f;
  /// Distance to a limit below which the limit becomes active.
  float margin = 0.0f;
  physics::Range pos_limit;
  force::ConstraintForceModel limit_force = force::AccelerationSpring{};
  std::optional<physics::Range> actuator_force_limit;
  float friction_loss = 0.0f;
  /// Soft part of the friction-loss constraint; used only when `friction_loss` > 0.
  force::ImpedanceDamping friction_damping;
  /// A spring–damper around `ref_`.
  std::optional<force::SpringDamper> spring_damper;
  /// Additional diagonal inertia on the joint's degrees of freedom.
  float armature = 0.0f;
  /// Position on the attached link, in that link's frame.
  Eigen::Vector3f pos = Eigen::Vector3f::Zero();
};

constexpr auto serde_declaration(std::type_identity<Joint>) {
  using namespace serde;
  return record_with_default<Joint>(
      "Joint", field("name", &Joint::name), field("type_", &Joint::type_), field("axis", &Joint::axis),
      field("ref_", &Joint::ref_), field("margin", &Joint::margin), field("pos_limit", &Joint::pos_limit),
      field("limit_force", &Joint::limit_force), field("actuator_force_limit", &Joint::actuator_force_limit),
      field("friction_loss", &Joint::friction_loss), field("friction_damping", &Joint::friction_damping),
      field("spring_damper", &Joint::spring_damper), field("armature", &Joint::armature), field("pos", &Joint::pos));
}

/// The free joint of a floating body.
struct FreeJoint {
  std::optional<std::string> name;
  float friction_loss = 0.0f;
  float armature = 0.0f;
};

constexpr auto serde_declaration(std::type_identity<FreeJoint>) {
  using namespace serde;
  return record<FreeJoint>("FreeJoint", field("name", &FreeJoint::name),
                           field("friction_loss", &FreeJoint::friction_loss), field("armature", &FreeJoint::armature));
}

}  // namespace velkora_scene_descriptor::multibody::joint
