#pragma once

// Group builder of the frame sensors.

#include <vector>

#include "tarvensim_sensors/builtin/builder/sensor_group.hpp"
#include "velkora_scene_descriptor/sensor/frame_sensor.hpp"

namespace tarvensim_sensors::builtin::builder {

/// Two batches, always: a `SiteKinematicsSensorBatch` (base batch) with every sensor
/// but the linear accelerations, then a `SiteDynamicsSensorBatch` (base + 1) with
/// those. Each record's object and reference are resolved by
/// `resolve_site_loc_and_ref`, whose messages end the build.
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::FrameSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::FrameSensor>& group,
                           SensorGroupContext& context);
};

}  // namespace tarvensim_sensors::builtin::builder
