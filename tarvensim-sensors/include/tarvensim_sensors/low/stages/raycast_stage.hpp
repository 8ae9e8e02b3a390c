#pragma once

// The step stage that casts the beams of a world's ray-cast sensors: the planned
// segments in parallel on the shared worker pool, each writing its own windows of
// the values and of the scan buffer; then, in sensor order, the scans whose period
// ended in the step are published.

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_sensors::low::stages {

/// A sensor without a rate casts every beam from this step's frame pose into its
/// values. A sensor with a rate casts the columns of its scan due in this step into
/// the scan buffer, each step from that step's pose, and copies the finished scan
/// into its values when the scan period ends; between publications its values keep
/// the last scan. Beams that hit nothing write distance −1 (when reported) and zero
/// point and normal.
///
/// A model time step different from the one the plan was built for, while some
/// sensor has a rate, faults with "model timestep cannot change after building a
/// model with an in-frame-spreading lidar (built with {}, current {})" before
/// anything is written.
struct UpdateRaycastSensorStage {
  void run_with_mems(const tarvensim_core::pipeline::StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_sensors::low::stages

TARVEN_TYPE_NAME(tarvensim_sensors::low::stages::UpdateRaycastSensorStage,
                 "tarvensim_sensors::low::stages::UpdateRaycastSensorStage");
