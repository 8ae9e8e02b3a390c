#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::forward {

/// Expresses every degree-of-freedom axis in world coordinates, into the world's
/// `DofWorldAxes` (inserted empty on the world's first run). Runs after
/// `ForwardKinematic`, whose `GlobalTransforms` it reads. A small model whose transforms
/// are, bit for bit, those of the thread's last run takes that run's axes.
struct ComputeDofWorldAxes {
  void run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_core::pipeline::forward

TARVEN_TYPE_NAME(tarvensim_core::pipeline::forward::ComputeDofWorldAxes,
                 "tarvensim_core::pipeline::forward::ComputeDofWorldAxes");
