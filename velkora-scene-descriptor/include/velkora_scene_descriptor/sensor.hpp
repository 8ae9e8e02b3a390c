#pragma once

// The sensors of a world, one list per kind. Sensors name the objects they observe;
// nothing is resolved until a model is compiled.

#include <string_view>
#include <vector>

#include "tarven_utils/merge.hpp"
#include "velkora_scene_descriptor/sensor/contact_sensor.hpp"
#include "velkora_scene_descriptor/sensor/frame_sensor.hpp"
#include "velkora_scene_descriptor/sensor/lidar_sensor.hpp"
#include "velkora_scene_descriptor/sensor/simple_sensors.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::sensor {

/// Every list is required in documents (an empty one written as []). Sensor names, where
/// given, are unique across all six lists; the world's name check enforces it.
struct SensorSet {
  std::vector<SubtreeSensor> subtree;
  std::vector<FrameSensor> frame;
  std::vector<JointSensor> joint;
  std::vector<TouchSensor> touch;
  std::vector<ContactSensor> contact;
  std::vector<LidarSensor> lidar;

  /// Every sensor of every list, lists in declaration order.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const SensorSet&) const = default;
};

constexpr auto serde_declaration(std::type_identity<SensorSet>) {
  using namespace serde;
  using S = SensorSet;
  return record<S>("SensorSet", field("subtree", &S::subtree), field("frame", &S::frame), field("joint", &S::joint),
                   field("touch", &S::touch), field("contact", &S::contact), field("lidar", &S::lidar));
}

/// Appends `other`'s six lists after `self`'s, under every strategy (nothing is compared,
/// so equal names both stay); never fails.
tarven_utils::merge::MergeResult merge(SensorSet& self, SensorSet other, tarven_utils::merge::MergeMode mode);

}  // namespace velkora_scene_descriptor::sensor
