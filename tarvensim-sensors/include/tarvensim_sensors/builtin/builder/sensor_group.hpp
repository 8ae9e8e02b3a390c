#pragma once

// The interface of a sensor group builder: it turns the scene's list of one sensor
// kind into batches of low-level sensors and their user-facing entries.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_sensors/low/model/sensor_batch_plugin.hpp"
#include "tarvensim_sensors/low/model/sensor_frame.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace tarvensim_sensors::builtin::builder {

struct SensorGroupContext {
  const tarvensim_core::model::Model& model;
  /// The frames of the sensor model under construction; resolvers append to it.
  std::vector<tarvensim_sensors::low::model::SensorFrame>& frames;
  /// The number of batches registered so far: the first returned group becomes this
  /// batch, the second the next.
  std::uint64_t base_batch = 0;
};

struct LowerSensorGroup {
  /// One entry per scene record, in record order.
  std::vector<tarvensim_sensors::model::ApparentSensor> sensors;
  std::unique_ptr<tarvensim_sensors::low::model::SensorBatchPlugin> batch;
};

/// A failed group build: the message that ends the model compile.
using GroupResult = std::expected<std::vector<LowerSensorGroup>, std::string>;

/// Specialised per scene sensor record R with
///   static GroupResult build(std::vector<R>& group, SensorGroupContext& context);
/// which takes the records out of `group` (leaving it empty).
template <class R>
struct BuildSensorGroup;

}  // namespace tarvensim_sensors::builtin::builder
