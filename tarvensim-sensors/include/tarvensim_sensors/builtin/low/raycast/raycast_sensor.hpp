#pragma once

// Ray-cast sensors (lidars): a beam pattern cast from a sensor frame, either all of
// it every step or, with a rotation rate, one scan spread over 1 / hz seconds.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_sensors/builtin/low/raycast/beam_provider.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"
#include "tarvensim_sensors/low/work_plan/work_plan.hpp"

namespace tarvensim_sensors::builtin::low::raycast {

struct RaycastSensor {
  /// Scans per second; absent for a sensor that casts every beam in every step.
  std::optional<float> hz;
  /// Colliders the beams pass through; ascending, no duplicates.
  std::vector<std::uint64_t> excluded;
  std::uint64_t beam_count = 0;
  /// The sensor frame the beams are cast from.
  std::uint64_t frame = 0;
  /// The longest distance a beam looks.
  float cutoff = 0.0f;
  /// The distance written for a beam that hits nothing.
  float miss_value = -1.0f;
  /// Whether a beam starting inside a collider hits it.
  bool enable_inside_hit = false;
  /// The per-beam fields, written in this order: distance (1), point (3), normal (3).
  bool distance = false;
  bool point = true;
  bool normal = false;

  std::uint64_t values_per_beam() const { return (distance ? 1u : 0u) + (point ? 3u : 0u) + (normal ? 3u : 0u); }
};

/// Writes the no-hit pattern over every whole beam of `values`: the miss value as
/// distance, zero point and normal. A shorter tail is left as it is.
void clear_lidar_sensor_values(std::span<float> values, const RaycastSensor& sensor);

/// The ray-cast sensors of a model. The sensor stages do not evaluate it: the
/// ray-cast stage writes its values.
class RaycastSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<RaycastSensorBatch, RaycastSensor> {
public:
  RaycastSensorBatch() = default;
  /// A copy holds copies of the providers.
  RaycastSensorBatch(const RaycastSensorBatch& other);
  RaycastSensorBatch& operator=(const RaycastSensorBatch&) = delete;

  static std::uint64_t value_count(const RaycastSensor& sensor) { return sensor.beam_count * sensor.values_per_beam(); }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext&) const override {}
  tarvensim_sensors::low::model::SensorComputeFlags get_prev_compute_flags() const override {
    return tarvensim_sensors::low::model::SensorComputeFlags::FRAME_TRANSFORMS;
  }
  tarvensim_sensors::low::model::SensorStage sensor_stage() const override {
    return tarvensim_sensors::low::model::SensorStage::Raycast;
  }

  /// Appends a sensor with its beam pattern.
  void add_sensor(RaycastSensor sensor, std::unique_ptr<BeamProvider> provider);
  /// Per sensor, [first, end) of its values inside the batch.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sensor_ranges() const;
  /// (Re)builds the work plan for time step `dt`. A rate that is not finite and
  /// positive, or a scan period shorter than dt, faults: the builder rejects both.
  void finalize_work_plan(float dt);

  /// One per sensor, in sensor order.
  std::vector<std::unique_ptr<BeamProvider>> providers;
  std::optional<tarvensim_sensors::low::work_plan::WorkPlan> work_plan;
};

}  // namespace tarvensim_sensors::builtin::low::raycast

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch,
                 "tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch");
