#pragma once

// The interface of a sensor batch: all sensors of one kind, evaluated together into
// the batch's contiguous slice of a world's sensor values.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tarven_utils/any.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_sensors/low/model/sensor_flags.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace tarvensim_sensors::low::model {

class SensorModel;

using MotionVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>;

/// What a batch reads and writes while it is evaluated.
struct SensorComputeContext {
  const tarvensim_core::model::Model& model;
  /// The world's data; its `SensorData` is taken out while batches run.
  const tarvensim_core::data::InstanceState& data;
  tarvensim_core::data::PipelineData& pipeline;
  const SensorModel& sensor_model;
  tarven_utils::mem::object::ObjectPoolsCell& pools;
  /// The batch's own slice of the world's values, zero-filled just before the call.
  std::span<float> values;
  /// Per link its spatial acceleration (angular first, link axes); only in the
  /// dynamics stage and only when some batch asked for them.
  std::optional<std::span<const MotionVector>> link_accelerations;
};

class SensorBatchPlugin : public tarven_utils::any::AsAny {
public:
  virtual tarvensim_core::anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<SensorBatchPlugin> clone_box() const = 0;
  /// The full name of the batch's concrete type, for messages.
  virtual std::string_view batch_type_name() const = 0;

  /// Lays the sensors' values out again: (offset, count) per sensor in sensor
  /// order, offsets from 0 without gaps. Leaves `num_values()` as it is.
  virtual void recompute() = 0;
  virtual std::uint64_t num_sensors() const = 0;
  virtual std::uint64_t num_values() const = 0;
  /// [start, end) of sensor i within the batch's slice; i must be below `num_sensors()`.
  virtual std::pair<std::uint64_t, std::uint64_t> get_sensor_value_range(std::uint64_t i) const = 0;
  /// Writes the values of every sensor into `ctx.values`.
  virtual void compute_sensor_values(const SensorComputeContext& ctx) const = 0;
  /// What the stages must compute before this batch runs.
  virtual SensorComputeFlags get_prev_compute_flags() const { return {}; }
  /// `Dynamics` when the batch needs link accelerations or contacts, else `Kinematics`.
  virtual SensorStage sensor_stage() const {
    return get_prev_compute_flags().intersects(SensorComputeFlags::LINK_ACCELERATIONS | SensorComputeFlags::CONTACTS)
               ? SensorStage::Dynamics
               : SensorStage::Kinematics;
  }
};

}  // namespace tarvensim_sensors::low::model
