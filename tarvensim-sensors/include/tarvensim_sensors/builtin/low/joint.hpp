#pragma once

// Joint sensors: one coordinate of a joint per sensor, read from the world's state.

#include <cstdint>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"

namespace tarvensim_sensors::builtin::low {

struct JointSensor {
  /// Index in the scene's joint list.
  std::uint64_t joint = 0;
  enum class Kind : std::uint8_t { JointPos = 0, JointVel = 1 };
  Kind kind = Kind::JointPos;
  friend bool operator==(const JointSensor&, const JointSensor&) = default;
};

/// Each sensor reads its joint's first position (`JointPos`) or first velocity
/// (`JointVel`) coordinate: a spherical joint's position reads its quaternion's x.
class JointSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<JointSensorBatch, JointSensor> {
public:
  static std::uint64_t value_count(const JointSensor&) { return 1; }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
};

}  // namespace tarvensim_sensors::builtin::low

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::JointSensorBatch, "tarvensim_sensors::builtin::low::JointSensorBatch");
