#pragma once

// Group builders of the joint and touch sensors.

#include <vector>

#include "tarvensim_sensors/builtin/builder/sensor_group.hpp"
#include "velkora_scene_descriptor/sensor/simple_sensors.hpp"

namespace tarvensim_sensors::builtin::builder {

/// One `JointSensorBatch` (always, empty for an empty list): per record the joint's
/// low-level joint and the kind. An unknown joint fails with
/// "Joint name: '{}' not found in the model".
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::JointSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::JointSensor>& group,
                           SensorGroupContext& context);
};

/// One `TouchSensorBatch` (always): per record the site's location, the colliders
/// of its link's geometries (of the world's geometries for a world site), the site's
/// size and shape. An unknown site fails with "invalid site name".
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::TouchSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::TouchSensor>& group,
                           SensorGroupContext& context);
};

}  // namespace tarvensim_sensors::builtin::builder
