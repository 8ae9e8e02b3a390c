#include "tarvensim_sensors/low/model/sensor_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"

namespace tarvensim_sensors::low::model {

SensorBatches::SensorBatches(const SensorBatches& other) : index_by_type(other.index_by_type) {
  batches.reserve(other.batches.size());
  for (const SensorBatchBox& box : other.batches) batches.push_back({box.batch->clone_box(), box.stage});
}

SensorBatches& SensorBatches::operator=(const SensorBatches& other) {
  if (this != &other) *this = SensorBatches(other);
  return *this;
}

void SensorModel::add_batch(std::unique_ptr<SensorBatchPlugin> batch) {
  const auto id = batch->type_id();
  if (batches.index_by_type.contains(id)) {
    tarven_utils::fault(fmt::format("duplicate batch type: {}", tarven_utils::text::debug(batch->batch_type_name())));
  }
  const SensorStage stage = batch->sensor_stage();
  batches.index_by_type.emplace(id, batches.batches.size());
  batches.batches.push_back({std::move(batch), stage});
}

void SensorModel::layout_values() {
  batch_value_offsets.clear();
  num_values = 0;
  compute_flags = {};
  for (SensorBatchBox& box : batches.batches) {
    batch_value_offsets.push_back(num_values);
    box.batch->recompute();
    num_values += box.batch->num_values();
    compute_flags |= box.batch->get_prev_compute_flags();
  }
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> SensorModel::on_require_data_plugins(
    const tarvensim_core::model::Model&) const {
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> data;
  data.push_back(std::make_unique<data::SensorData>(std::vector<float>(num_values, 0.0f)));
  return data;
}

}  // namespace tarvensim_sensors::low::model
