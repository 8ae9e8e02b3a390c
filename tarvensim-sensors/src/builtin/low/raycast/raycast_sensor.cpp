/*
 * Keeps ray-cast sensors and their beam providers side by side, index i of one belonging to index
 * i of the other, and derives from both the work plan that the casting stage follows. Sensors are
 * added first and the plan is built afterwards with the physics timestep, since a sensor added
 * later would not be in it.
 */
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"

#include <cmath>

#include "tarven_utils/fault.hpp"

namespace tarvensim_sensors::builtin::low::raycast {

// Writes what a miss looks like, beam by beam in the order distance, point, normal. A tail shorter
// than one beam is left as it is.
void clear_lidar_sensor_values(std::span<float> values, const RaycastSensor& sensor) {
  const std::uint64_t w = sensor.values_per_beam();
  // A sensor that outputs nothing has w = 0, with which the loop below would never advance.
  if (w == 0) return;
  for (std::uint64_t at = 0; at + w <= values.size(); at += w) {
    std::uint64_t k = at;
    if (sensor.distance) values[k++] = sensor.miss_value;
    if (sensor.point) {
      for (int i = 0; i < 3; ++i) values[k++] = 0.0f;
    }
    if (sensor.normal) {
      for (int i = 0; i < 3; ++i) values[k++] = 0.0f;
    }
  }
}

// Providers are held by unique_ptr, so a copied batch needs its own clones, pushed in the same
// order to keep the indices matched.
RaycastSensorBatch::RaycastSensorBatch(const RaycastSensorBatch& other)
    : SensorBatch(other), work_plan(other.work_plan) {
  providers.reserve(other.providers.size());
  for (const auto& provider : other.providers) providers.push_back(provider->clone_box());
}

void RaycastSensorBatch::add_sensor(RaycastSensor sensor, std::unique_ptr<BeamProvider> provider) {
  add(std::move(sensor));
  providers.push_back(std::move(provider));
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> RaycastSensorBatch::sensor_ranges() const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  ranges.reserve(sensors.size());
  for (std::uint64_t i = 0; i < sensors.size(); ++i) ranges.push_back(get_sensor_value_range(i));
  return ranges;
}

void RaycastSensorBatch::finalize_work_plan(float dt) {
  for (const RaycastSensor& sensor : sensors) {
    if (!sensor.hz) continue;
    if (!std::isfinite(*sensor.hz) || !(*sensor.hz > 0.0f)) {
      tarven_utils::fault("raycast sensor hz must be finite and greater than zero");
    }
    // With dt no longer than the period, at most one scan can end per step. At 10 Hz the period is
    // 0.1 s, so dt = 0.05 passes and dt = 0.2 faults.
    if (dt > 1.0f / *sensor.hz) {
      tarven_utils::fault("raycast sensor scan period must be greater than or equal to the physics timestep");
    }
  }
  work_plan = tarvensim_sensors::low::work_plan::WorkPlan::build(sensors, providers, sensor_ranges(), dt);
}

}  // namespace tarvensim_sensors::builtin::low::raycast
