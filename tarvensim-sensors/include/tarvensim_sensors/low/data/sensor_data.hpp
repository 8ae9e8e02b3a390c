#pragma once

// Per-world sensor values and the per-thread sensor-frame scratch of a step.

#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_sensors/low/model/sensor_batch_plugin.hpp"

namespace tarvensim_sensors::low::data {

/// Every sensor value of one world: sensor k of batch b owns
/// values[offset_b + start, offset_b + end), (start, end) its range in the batch.
/// Never resized after creation.
class SensorData final : public tarvensim_core::anyset::Storable<SensorData, tarvensim_core::plugin::AnyData> {
public:
  SensorData() = default;
  explicit SensorData(std::vector<float> values) : values(std::move(values)) {}

  std::vector<float> values;
};

/// A world transform: p_world = rotation · p + translation.
struct FrameTransform {
  Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

/// Per sensor frame (same order as the model's frames), what the kinematics stage
/// computed this step; entries the flags did not ask for are not meaningful.
class SensorFrameKinematics final
    : public tarvensim_core::anyset::Storable<SensorFrameKinematics, tarvensim_core::data::AnyPipelineData> {
public:
  std::vector<FrameTransform> transforms;
  /// Velocity of the frame origin, in the frame's own axes.
  std::vector<model::MotionVector> local_velocities;
  /// The same, in world axes.
  std::vector<model::MotionVector> global_velocities;
};

}  // namespace tarvensim_sensors::low::data

TARVEN_TYPE_NAME(tarvensim_sensors::low::data::SensorData, "tarvensim_sensors::low::data::SensorData");
TARVEN_TYPE_NAME(tarvensim_sensors::low::data::SensorFrameKinematics,
                 "tarvensim_sensors::low::data::SensorFrameKinematics");
