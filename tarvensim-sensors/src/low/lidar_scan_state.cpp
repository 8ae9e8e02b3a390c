/*
 * Lays out one scratch buffer in which sensors with a scan rate collect their beams over several
 * steps. Each gets room for a full scan, followed by an overflow area for beams of the next scan
 * cast in the step that ends the current one.
 */
#include "tarvensim_sensors/low/data/lidar_scan_state.hpp"

#include <algorithm>
#include <span>

#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/work_plan/work_plan.hpp"

namespace tarvensim_sensors::low::data {

LidarScanState LidarScanState::make(const tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch& batch,
                                    float dt) {
  LidarScanState state;
  // Without a rate sensor the state stays empty, so no scratch memory is held.
  if (std::ranges::none_of(batch.sensors, [](const auto& sensor) { return sensor.hz.has_value(); })) return state;
  state.elapsed.assign(batch.sensors.size(), 0.0f);
  state.layouts.assign(batch.sensors.size(), std::nullopt);
  for (std::uint64_t s = 0; s < batch.sensors.size(); ++s) {
    const auto& sensor = batch.sensors[s];
    if (!sensor.hz) continue;
    const auto& provider = *batch.providers.at(s);
    const auto [first, end] = batch.get_sensor_value_range(s);
    const std::uint64_t start = state.scratch.size();
    // Room for the most columns a single step can cast, in values.
    const std::uint64_t overflow =
        provider.beams_per_phase_step() * sensor.values_per_beam() *
        tarvensim_sensors::low::work_plan::max_columns_per_step(provider.phase_step_count(), *sensor.hz, dt);
    // A range of 300 values with an overflow of 30 at start 0 gives the scan [0, 300) and the
    // overflow [300, 330); the next rate sensor starts at 330.
    const ScanLayout layout{start, start + (end - first), start + (end - first), start + (end - first) + overflow};
    state.scratch.resize(layout.overflow_end, 0.0f);
    // The span is taken after the resize, which may move the buffer.
    tarvensim_sensors::builtin::low::raycast::clear_lidar_sensor_values(
        std::span<float>(state.scratch).subspan(layout.scan_start, layout.scan_end - layout.scan_start), sensor);
    state.layouts[s] = layout;
  }
  return state;
}

}  // namespace tarvensim_sensors::low::data
