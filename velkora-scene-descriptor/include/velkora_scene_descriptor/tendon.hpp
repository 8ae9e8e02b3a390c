#pragma once

// Joint tendons: a tendon's length is Σ weight_i · q_i over an ordered path of
// one-degree-of-freedom joints; it may be limited, pulled towards a rest length by a
// spring, and damped by friction loss.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::tendon {

/// One joint of a tendon's path and the weight of its position.
struct JointTendonNode {
  std::string joint_name;
  float weight = 1.0f;
};

constexpr auto serde_declaration(std::type_identity<JointTendonNode>) {
  using namespace serde;
  return record<JointTendonNode>("JointTendonNode", field("joint_name", &JointTendonNode::joint_name),
                                 field("weight", &JointTendonNode::weight));
}

/// No rest length is authored.
struct Automatic {};

/// One rest length.
struct Fixed {
  float value = 0.0f;
};

/// A rest-length interval.
struct RestRange {
  physics::Range value;
};

/// The rest length of a tendon spring.
struct SpringLengthType : std::variant<Automatic, Fixed, RestRange> {
  using variant::variant;
};

constexpr auto serde_declaration(std::type_identity<SpringLengthType>) {
  using namespace serde;
  return variant_enum<SpringLengthType>("SpringLengthType", unit_variant<Automatic>("Automatic"),
                                        newtype_variant("Fixed", &Fixed::value),
                                        newtype_variant("Range", &RestRange::value));
}

struct JointTendon {
  std::optional<std::string> name;
  std::vector<JointTendonNode> joints;
  /// Absent: unlimited.
  std::optional<physics::Range> limit;
  force::ImpedanceSpring limit_force;
  /// Absent: no spring; present: the tendon is pulled towards `spring_length`.
  std::optional<force::StiffnessDamping> spring;
  SpringLengthType spring_length;
  float frictionloss = 0.0f;
  /// Used only when `frictionloss` > 0.
  force::ImpedanceDamping friction_damping;

  /// The name when present and the `joint_name` of every node.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<JointTendon>) {
  using namespace serde;
  using T = JointTendon;
  return record<T>("JointTendon", field("name", &T::name), field("joints", &T::joints), field("limit", &T::limit),
                   field("limit_force", &T::limit_force), field("spring", &T::spring),
                   field("spring_length", &T::spring_length), field("frictionloss", &T::frictionloss),
                   field("friction_damping", &T::friction_damping));
}

struct TendonSet {
  std::vector<JointTendon> joint_tendons;

  /// Every tendon, in order.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<TendonSet>) {
  using namespace serde;
  return record<TendonSet>("TendonSet", field("joint_tendons", &TendonSet::joint_tendons));
}

}  // namespace velkora_scene_descriptor::tendon
