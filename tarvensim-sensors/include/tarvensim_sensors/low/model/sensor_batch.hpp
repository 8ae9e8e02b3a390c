#pragma once

// The common record of the built-in batches: their sensors and the layout of their
// values, with the layout operations of `SensorBatchPlugin`.

#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_sensors/low/model/sensor_batch_plugin.hpp"

namespace tarvensim_sensors::low::model {

/// `Derived` gives `static std::uint64_t value_count(const T& sensor)`.
template <class Derived, class T>
class SensorBatch : public tarvensim_core::anyset::Storable<Derived, SensorBatchPlugin> {
public:
  std::string_view batch_type_name() const override { return tarven_utils::type_name<Derived>(); }
  void recompute() override {
    value_ranges.clear();
    std::uint64_t offset = 0;
    for (const T& sensor : sensors) {
      const std::uint64_t count = Derived::value_count(sensor);
      value_ranges.push_back(offset);
      value_ranges.push_back(count);
      offset += count;
    }
  }
  std::uint64_t num_sensors() const override { return sensors.size(); }
  std::uint64_t num_values() const override { return num_values_; }
  std::pair<std::uint64_t, std::uint64_t> get_sensor_value_range(std::uint64_t i) const override {
    if (i >= num_sensors()) {
      tarven_utils::fault(fmt::format("sensor index {} out of range for {} sensors", i, num_sensors()));
    }
    const std::uint64_t start = value_ranges[2 * i];
    return {start, start + value_ranges[2 * i + 1]};
  }

  /// Appends a sensor and counts its values.
  void add(T sensor) {
    num_values_ += Derived::value_count(sensor);
    sensors.push_back(std::move(sensor));
  }

  /// In the order they were added; the position is the sensor's index in the batch.
  std::vector<T> sensors;
  /// Two entries per sensor: (offset, count), offsets local to the batch's slice.
  std::vector<std::uint64_t> value_ranges;

private:
  std::uint64_t num_values_ = 0;
};

}  // namespace tarvensim_sensors::low::model
