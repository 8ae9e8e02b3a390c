#pragma once

// The compiled sensors of a model: the batches in registration order, where each
// batch's values start in a world's value buffer, and the sensor frames.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_sensors/low/model/sensor_batch_plugin.hpp"
#include "tarvensim_sensors/low/model/sensor_frame.hpp"

namespace tarvensim_sensors::low::model {

struct SensorBatchBox {
  std::unique_ptr<SensorBatchPlugin> batch;
  /// `batch->sensor_stage()`, cached when the batch was added.
  SensorStage stage = SensorStage::Kinematics;
};

struct SensorBatches {
  SensorBatches() = default;
  /// A copy holds a copy (`clone_box`) of every batch.
  SensorBatches(const SensorBatches& other);
  SensorBatches& operator=(const SensorBatches& other);
  SensorBatches(SensorBatches&&) noexcept = default;
  SensorBatches& operator=(SensorBatches&&) noexcept = default;
  ~SensorBatches() = default;

  /// The batch of concrete type B, or null.
  template <class B>
  const B* get() const {
    const auto found = index_by_type.find(tarvensim_core::anyset::type_id<B>());
    if (found == index_by_type.end()) return nullptr;
    return batches[found->second].batch->as_any().template downcast<B>();
  }

  std::vector<SensorBatchBox> batches;
  std::unordered_map<tarvensim_core::anyset::TypeId, std::size_t, tarvensim_core::anyset::TypeIdHash> index_by_type;
};

class SensorModel final : public tarvensim_core::anyset::Storable<SensorModel, tarvensim_core::plugin::Module> {
public:
  /// Appends a batch with its stage and files its type. A second batch of one type
  /// faults with "duplicate batch type: {}".
  void add_batch(std::unique_ptr<SensorBatchPlugin> batch);
  /// Lays out the values: each batch's ranges are rebuilt, its first value follows
  /// the previous batch's last, and the compute flags are the union of the batches'.
  void layout_values();
  /// Builds the ray-cast batch's work plan for time step `dt`; nothing without
  /// that batch.
  void finalize_raycast_work_plan(float dt);

  /// Every world gets a `SensorData` with `num_values` zeros, except that the values
  /// of the ray-cast sensors with a rate read the no-hit pattern until their first
  /// scan is published; with ray-cast sensors also a `LidarScanState` for the
  /// model's time step.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;

  SensorBatches batches;
  /// Per batch, the index of its first value in a world's `values`.
  std::vector<std::uint64_t> batch_value_offsets;
  std::vector<SensorFrame> frames;
  std::uint64_t num_values = 0;
  SensorComputeFlags compute_flags;
};

}  // namespace tarvensim_sensors::low::model

TARVEN_TYPE_NAME(tarvensim_sensors::low::model::SensorModel, "tarvensim_sensors::low::model::SensorModel");
