#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::forward {

/// First stage of every step: joint coordinates to link frames and velocities.
/// Reads `LowPhyScene` and `DofKinematics` (world first, then model) and writes
/// the world's `LinkKinematics` and `GlobalTransforms` through `forward_kinematics`.
struct ForwardKinematic {
  void run(const StepContext& ctx) const;
};

}  // namespace tarvensim_core::pipeline::forward

TARVEN_TYPE_NAME(tarvensim_core::pipeline::forward::ForwardKinematic,
                 "tarvensim_core::pipeline::forward::ForwardKinematic");
