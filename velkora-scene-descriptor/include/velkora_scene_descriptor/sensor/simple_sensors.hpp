#pragma once

// Joint, subtree and touch sensors: one observed object each, named.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::sensor {

enum class JointSensorType : std::uint8_t { JointPos = 0, JointVel = 1 };

constexpr auto serde_declaration(std::type_identity<JointSensorType>) {
  return serde::unit_enum<JointSensorType>("JointSensorType", "JointPos", "JointVel");
}

struct JointSensor {
  std::optional<std::string> name;
  /// The target joint.
  std::string joint;
  JointSensorType type_ = JointSensorType::JointPos;

  /// The name when present and `joint`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const JointSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<JointSensor>) {
  using namespace serde;
  using S = JointSensor;
  return record<S>("JointSensor", field("name", &S::name), field("joint", &S::joint), field("type_", &S::type_));
}

/// A quantity of the subtree rooted at a link (the link and all its descendants).
enum class SubtreeSensorType : std::uint8_t { Com = 0, LinVel = 1, AngMom = 2 };

constexpr auto serde_declaration(std::type_identity<SubtreeSensorType>) {
  return serde::unit_enum<SubtreeSensorType>("SubtreeSensorType", "Com", "LinVel", "AngMom");
}

struct SubtreeSensor {
  std::optional<std::string> name;
  /// The root link of the monitored subtree.
  std::string link;
  SubtreeSensorType type_ = SubtreeSensorType::Com;

  /// The name when present and `link`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const SubtreeSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<SubtreeSensor>) {
  using namespace serde;
  using S = SubtreeSensor;
  return record<S>("SubtreeSensor", field("name", &S::name), field("link", &S::link), field("type_", &S::type_));
}

/// Senses contact at a site.
struct TouchSensor {
  std::optional<std::string> name;
  std::string site;

  /// The name when present and `site`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const TouchSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<TouchSensor>) {
  using namespace serde;
  return record<TouchSensor>("TouchSensor", field("name", &TouchSensor::name), field("site", &TouchSensor::site));
}

}  // namespace velkora_scene_descriptor::sensor
