#pragma once

// Group builder of the contact sensors.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarvensim_sensors/builtin/builder/sensor_group.hpp"
#include "velkora_scene_descriptor/sensor/contact_sensor.hpp"

namespace tarvensim_sensors::builtin::builder {

/// The most values one contact sensor may have.
inline constexpr std::uint64_t kMaxContactSensorValues = std::uint64_t{1} << 24;

/// The value count of a contact sensor record: found + k · block (k = 1 for a net
/// force, else `max_num`); none when it exceeds `kMaxContactSensorValues` (however
/// large `max_num` is, nothing overflows).
std::optional<std::uint64_t> contact_value_count(const velkora_scene_descriptor::sensor::ContactSensor& record);

/// One `ContactSensorBatch` (always, empty for an empty list). Per record, the
/// collider sets of both sides (a geometry's colliders, a link's geometries', or
/// those of every link of a subtree) and every pair (a, b) of a first-side and a
/// second-side collider, except that a collider is never paired with itself and a
/// pair met in both orders is kept once, as (smaller, larger). Unknown names fail
/// with "missing geom :{}" and "failed to get link by name:{}".
template <>
struct BuildSensorGroup<velkora_scene_descriptor::sensor::ContactSensor> {
  static GroupResult build(std::vector<velkora_scene_descriptor::sensor::ContactSensor>& group,
                           SensorGroupContext& context);
};

}  // namespace tarvensim_sensors::builtin::builder
