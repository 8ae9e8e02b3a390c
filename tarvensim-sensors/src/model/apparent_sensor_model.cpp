/*
 * Resolves sensor names to records and turns a record into a view of its current values in the
 * world. A record holds a batch position and an index within that batch; the low-level model maps
 * the pair to a slice of the flat value array.
 */
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace tarvensim_sensors::model {

std::string SensorNotFound::message() const { return fmt::format("sensor '{}' not found", name); }

// Results follow the order of names, repeats included. The first unknown name ends the lookup with
// an error, and no partial list is returned.
std::expected<std::vector<ApparentSensor>, SensorNotFound> ApparentSensorModel::get_sensors_by_name(
    std::span<const std::string> names) const {
  std::vector<ApparentSensor> found;
  found.reserve(names.size());
  for (const std::string& name : names) {
    const auto entry = by_name.find(name);
    if (entry == by_name.end()) return std::unexpected(SensorNotFound{name});
    found.push_back(sensors.at(entry->second));
  }
  return found;
}

std::span<const float> sensor_values(const tarvensim_core::model::Model& model,
                                     const tarvensim_core::data::InstanceState& world, const ApparentSensor& sensor) {
  const auto& sensors = model.store().get<low::model::SensorModel>();
  const auto& values = world.get<low::data::SensorData>().values;
  if (sensor.batch >= sensors.batches.batches.size()) {
    tarven_utils::fault(fmt::format("sensor batch {} beyond {} batches", sensor.batch, sensors.batches.batches.size()));
  }
  // The range is relative to the batch, so the batch offset is added: offset 2 with range [1, 2)
  // reads value 3.
  const auto [start, end] = sensors.batches.batches[sensor.batch].batch->get_sensor_value_range(sensor.index);
  const std::uint64_t offset = sensors.batch_value_offsets.at(sensor.batch);
  if (offset + end > values.size()) {
    tarven_utils::fault(fmt::format("sensor values [{}, {}) beyond {} values", offset + start, offset + end,
                                    values.size()));
  }
  // The view borrows the world's values and is valid only while that vector keeps its storage.
  return std::span<const float>(values).subspan(offset + start, end - start);
}

}  // namespace tarvensim_sensors::model
