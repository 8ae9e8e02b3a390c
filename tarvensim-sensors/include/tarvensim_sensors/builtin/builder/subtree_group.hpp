#pragma once

// Group builder of the subtree sensors.

#include <vector>

#include "tarvensim_sensors/builtin/builder/sensor_group.hpp"
#include "velkora_scene_descriptor/sensor/simple_sensors.hpp"

namespace tarvensim_sensors::builtin::builder {

/// One `SubtreeSensorBatch` (always, empty for an empty list): per record the first
/// low-level link of the named user link as root (so the subtree holds every
/// low-level link the user link was split into) and the kind. An unknown link fails
/// with "invalid link name: {}", a mocap link with
/// "attach sensor to a mocap link is not supported".
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::SubtreeSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::SubtreeSensor>& group,
                           SensorGroupContext& context);
};

}  // namespace tarvensim_sensors::builtin::builder
