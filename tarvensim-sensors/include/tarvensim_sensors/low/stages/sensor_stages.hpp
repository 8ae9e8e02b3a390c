#pragma once

// The two step stages that evaluate the sensor batches: the kinematics stage right
// after forward kinematics (sensor frames first, as the model's flags ask), the
// dynamics stage once the contact forces are known. Each zero-fills a batch's slice
// of the world's values before the batch writes it.

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_sensors::low::stages {

struct UpdateKinematicsSensorStage {
  void run_with_mems(const tarvensim_core::pipeline::StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

struct UpdateDynamicsSensorStage {
  void run_with_mems(const tarvensim_core::pipeline::StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_sensors::low::stages

TARVEN_TYPE_NAME(tarvensim_sensors::low::stages::UpdateKinematicsSensorStage,
                 "tarvensim_sensors::low::stages::UpdateKinematicsSensorStage");
TARVEN_TYPE_NAME(tarvensim_sensors::low::stages::UpdateDynamicsSensorStage,
                 "tarvensim_sensors::low::stages::UpdateDynamicsSensorStage");
