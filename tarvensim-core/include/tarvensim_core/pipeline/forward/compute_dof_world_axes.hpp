#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::forward {

/// Expresses every degree-of-freedom axis in world coordinates, into the world's
/// `DofWorldAxes` (inserted empty on the world's first run). Runs after
/// `ForwardKinematic`, whose `GlobalTransforms` it reads.
struct ComputeDofWorldAxes {
  void run(const StepContext& ctx) const;
};

}  // namespace tarvensim_core::pipeline::forward

TARVEN_TYPE_NAME(tarvensim_core::pipeline::forward::ComputeDofWorldAxes,
                 "tarvensim_core::pipeline::forward::ComputeDofWorldAxes");
