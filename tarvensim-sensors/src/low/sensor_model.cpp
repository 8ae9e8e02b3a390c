/*
 * Owns the list of sensor batches and lays their outputs end to end in one flat float array.
 * Adding a batch records its position by type; the layout pass then gives each batch its offset,
 * and the raycast work plan and the initial data plugins find the raycast batch through the same
 * index. Layout has to run after the last batch is added, because the initial data is sized and
 * sliced from its results.
 */
#include "tarvensim_sensors/low/model/sensor_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_sensors/builtin/low/raycast/raycast_sensor.hpp"
#include "tarvensim_sensors/low/data/lidar_scan_state.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"

namespace tarvensim_sensors::low::model {

// Batches are cloned in order, which keeps the copied index_by_type positions valid for the new
// list.
SensorBatches::SensorBatches(const SensorBatches& other) : index_by_type(other.index_by_type) {
  batches.reserve(other.batches.size());
  for (const SensorBatchBox& box : other.batches) batches.push_back({box.batch->clone_box(), box.stage});
}

SensorBatches& SensorBatches::operator=(const SensorBatches& other) {
  // The full copy is built first, so a clone that throws leaves the target as it was; the
  // temporary is then moved in.
  if (this != &other) *this = SensorBatches(other);
  return *this;
}

void SensorModel::add_batch(std::unique_ptr<SensorBatchPlugin> batch) {
  const auto id = batch->type_id();
  if (batches.index_by_type.contains(id)) {
    tarven_utils::fault(fmt::format("duplicate batch type: {}", tarven_utils::text::debug(batch->batch_type_name())));
  }
  const SensorStage stage = batch->sensor_stage();
  // The size before the push is the position the batch is about to take.
  batches.index_by_type.emplace(id, batches.batches.size());
  batches.batches.push_back({std::move(batch), stage});
}

void SensorModel::layout_values() {
  batch_value_offsets.clear();
  num_values = 0;
  compute_flags = {};
  for (SensorBatchBox& box : batches.batches) {
    batch_value_offsets.push_back(num_values);
    // recompute comes first, so that the value count and the flags are read from the refreshed
    // batch.
    box.batch->recompute();
    num_values += box.batch->num_values();
    compute_flags |= box.batch->get_prev_compute_flags();
  }
}

void SensorModel::finalize_raycast_work_plan(float dt) {
  using tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch;
  const auto found = batches.index_by_type.find(tarvensim_core::anyset::type_id<RaycastSensorBatch>());
  if (found == batches.index_by_type.end()) return;
  auto* batch = batches.batches[found->second].batch->as_any_mut().downcast<RaycastSensorBatch>();
  if (batch == nullptr) tarven_utils::fault("downcast failed");
  batch->finalize_work_plan(dt);
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> SensorModel::on_require_data_plugins(
    const tarvensim_core::model::Model& model) const {
  using tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch;
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> data;
  std::vector<float> values(num_values, 0.0f);
  const RaycastSensorBatch* raycast = batches.get<RaycastSensorBatch>();
  if (raycast != nullptr) {
    const std::uint64_t offset = batch_value_offsets.at(batches.index_by_type.at(raycast->type_id()));
    for (std::uint64_t s = 0; s < raycast->num_sensors(); ++s) {
      // Sensors without a rate keep the zero fill.
      if (!raycast->sensors[s].hz) continue;
      const auto [first, end] = raycast->get_sensor_value_range(s);
      builtin::low::raycast::clear_lidar_sensor_values(
          std::span<float>(values).subspan(offset + first, end - first), raycast->sensors[s]);
    }
  }
  data.push_back(std::make_unique<data::SensorData>(std::move(values)));
  // Scan state is added as soon as one raycast sensor exists, with or without a rate.
  if (raycast != nullptr && raycast->num_sensors() > 0) {
    const float dt = model.store().get<tarvensim_core::model::options::Options>().timestep;
    data.push_back(std::make_unique<data::LidarScanState>(data::LidarScanState::make(*raycast, dt)));
  }
  return data;
}

}  // namespace tarvensim_sensors::low::model
