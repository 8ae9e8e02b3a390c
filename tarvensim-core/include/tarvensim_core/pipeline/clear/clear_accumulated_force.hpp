#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::clear {

/// Last stage of a step: clears what was applied to the world from outside
/// (external link forces and the applied per-degree-of-freedom forces and
/// accelerations), so that an applied force acts for exactly one step.
struct ClearAccumulatedForce {
  void run(const StepContext& ctx) const;
};

}  // namespace tarvensim_core::pipeline::clear

TARVEN_TYPE_NAME(tarvensim_core::pipeline::clear::ClearAccumulatedForce,
                 "tarvensim_core::pipeline::clear::ClearAccumulatedForce");
